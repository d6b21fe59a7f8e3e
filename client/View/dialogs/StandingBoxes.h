#pragma once
// The boxes standing over the client's windows, for the whole process: every shell and the modal
// ones in the order they were shown, where a new box (a message, a question) or a window placed
// beside the boxes (a job, batch or upload window) goes, the veils over what a modal box blocks,
// and the boxes a user may answer beside a modal box, handed on when the box they stand on goes.
//
// Placement: a box or window that stands never moves by itself, neither when another opens nor
// when one closes. A new one goes to the place it is shown at (a box centred over its window) when
// that place is free, else to the free place nearest to it on the same screen, kept clear of those
// standing. Those shown in the same turn of the event loop are laid out together, one column
// centred over their window or columns side by side. Only where no free place holds it does it lie
// over standing ones, then clear of their buttons where the screen allows. A box over its own
// window (a job or batch window) leaves each of that window's buttons wholly covered or wholly
// clear. The corner notices (neither boxes nor windows beside them) are no part of it.
//
// Keys: a box the program raises by itself, not modal (a question, a notice, a corner notice), and a
// box moved onto a window or on from it are raised, not activated; the window the user types in
// keeps the keys. A modal box takes them as it shows; a shell that goes with the keys gives them to
// the modal box still in front, else to the window it stood over, else (standing over none, as a
// corner notice) to the window that had them before the press that gave them to it. A press that
// reaches a shell gives it the keys.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QSize>

class Dialog;
class QWidget;

class StandingBoxes final : public QObject
{
    Q_OBJECT
public:
    // A box or window that stands, as a new one is placed among them.
    struct Standing_c
    {
        QRect frame;
        QList<QRect> buttons;
    };
    // New boxes laid out together, where they are wanted, and what they are placed among.
    struct Placement_c
    {
        QList<QRect> boxes;
        QList<QRect> boxButtons;      // the new boxes' own buttons, where the boxes are wanted
        QList<QRect> ownerButtons;    // of the window they stand over: each wholly covered or clear
        QList<Standing_c> standing;
        QRect screen;                 // empty: no bound
    };

    // Between the boxes that stand side by side.
    static constexpr int gap = 8;

    // Where boxes of these sizes (in showing order) go over `area`, inside `screen` (an empty
    // screen is no bound): one column centred over the area, or as many columns as they need to
    // fit on the screen, side by side and centred; when they fit in no way, each a step down and
    // right of the one before.
    static QList<QPoint> tile(const QRect &area, const QList<QSize> &sizes, const QRect &screen);
    // How far (down, or up when negative) boxes at `boxes` go so that each of `buttons` is wholly
    // under one box or clear of all, the least move from where they are; 0 when none is needed
    // or none is found inside `screen` (an empty screen is no bound).
    static int clearOfButtons(const QList<QRect> &boxes, const QList<QRect> &buttons, const QRect &screen);
    // How far the new boxes go, together, to the free place nearest to where they are wanted:
    // whole on the screen, `gap` clear of every standing frame (less, down to touching them, where
    // the screen has no room for the gap), the owner's buttons whole (moving up or down for them). Where no place
    // is free: over the standing ones as little as the screen allows, clear of their buttons, and
    // the new ones' buttons clear of them, where it can. Of places as near, the lower, then the one
    // further right. No move where nothing fits the screen.
    static QPoint freeOffset(const Placement_c &placement);

    // Where an answerable box goes when the modal box it stands on goes and its own parent is gone
    // (or goes along): the client's main window.
    static void setLastHome(QWidget *window);
    // The area boxes are kept inside; empty (the default): the owner's screen without its task bar.
    static void setScreenArea(const QRect &area);
    // Shown, and placed in an earlier turn of the event loop: a new box goes beside it.
    static bool isStanding(const Dialog *box);

    // The life of a shell, as the shell tells it.
    static void made(Dialog *shell);
    static void gone(Dialog *shell);
    static void shown(Dialog *shell);
    static void hidden(Dialog *shell);
    // A shell that went with the keys gives them to the modal box still in front, else to the
    // window it stood over, else to the window that had them before the press that gave them to
    // it; returns where they went (null: nowhere to give them).
    static QWidget *keysBack(Dialog *shell);
    // A box the user may answer beside a modal box keeps its parent as its home.
    static void keepHome(Dialog *box);
    // Such a box shown while a modal box stands becomes a window of that box, or it is blocked.
    static void standInFrontOfModal(Dialog *box);
    // The box or window just shown (or about to be) takes its place over `ownerWindow` (a box is
    // wanted centred over it, a window where it was shown), or over the window it belongs to.
    static void place(Dialog *box, QWidget *ownerWindow);
    static void placeOverItsWindow(Dialog *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    StandingBoxes();
    static StandingBoxes &instance();
    static StandingBoxes *existing();

    QWidget *ownerWindow(const Dialog *box) const;
    QWidget *homeBeside(const Dialog *box, const QWidget *going) const;
    QRect screenFor(const QWidget *owner) const;
    QList<Dialog *> laidOutWith(Dialog *box, const QWidget *owner) const;
    static QList<QRect> layOut(const QList<Dialog *> &group, const QWidget *owner, const QList<Standing_c> &standing,
                               const QRect &screen);
    QList<Standing_c> standingBeside(const QList<Dialog *> &group, const QWidget *owner, const QRect &screen) const;
    void standOn(Dialog *box, QWidget *host, QWidget *keys);
    Dialog *frontModal(const QWidget *going) const;
    void handOnAnswerables(QWidget *going);
    void takeAnswerables(Dialog *modal);
    void markPlaced(Dialog *box);
    void scheduleVeils();
    void refreshVeils();

    QList<Dialog *> m_shells;                       // in making order
    QList<QPointer<Dialog>> m_modal;                // in showing order
    QHash<const Dialog *, QPointer<QWidget>> m_homes;
    QSet<const Dialog *> m_placedThisTurn;
    QPointer<QWidget> m_lastHome;
    QPointer<Dialog> m_moving;                      // being moved onto another window (hidden by it)
    QRect m_screenArea;
    bool m_turnDue = false;
    bool m_veilsDue = false;
};
