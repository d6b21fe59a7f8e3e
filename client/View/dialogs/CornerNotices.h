#pragma once
// The corner notices of the whole process (the message centre's pop-ups, the order commands'
// outcomes, the tray balloons' stand-ins): one column in the bottom-right corner of the desktop's
// work area, each notice at a place of its own. None stands over another, none moves while it
// stands, and none lies, even partly, outside the work area, so each can be read and closed.
//
// A notice that finds no place waits, hidden, and shows when a place frees, in arrival order; a
// balloon's stand-in goes before the others that wait. A stand-in that finds no place takes the
// place of the oldest stand-in standing when it fits there; otherwise it waits like the others, and
// its time counts from its showing. At most five stand-ins stand or wait: a sixth sends the oldest
// away. Nothing else is dropped, and nothing is shown twice.

#include <QList>
#include <QRect>

class Dialog;

class CornerNotices final
{
public:
    static constexpr int kMaxStandIns = 5;

    // A place in the column: its foot's height above the work area's foot, and its height.
    struct Place_c
    {
        int lift = 0;
        int tall = 0;
    };

    // The lowest lift at which a notice `tall` high lies clear of every place taken and inside a
    // column `room` high; -1 where there is none.
    static int lowestFree(const QList<Place_c> &taken, int tall, int room);

    // The area the column stands in; empty (the default): the primary screen's, without its task bar.
    static void setWorkArea(const QRect &area);
    static QRect workArea();

    // A notice sized and flagged for the corner: shown at the lowest free place, or it waits.
    static void arrive(Dialog *notice);
    // The notice left the corner (hidden, or deleted): those waiting may show in its place.
    static void left(Dialog *notice);

    // Standing in the corner or waiting for a place.
    static bool holds(const Dialog *notice);
    static bool isWaiting(const Dialog *notice);
    // The stand-ins standing or waiting, oldest first.
    static QList<Dialog *> standIns();
    // Where a notice stands (its place, also while it slides in); empty when it does not stand.
    static QRect placeOf(const Dialog *notice);

private:
    CornerNotices() = delete;
};
