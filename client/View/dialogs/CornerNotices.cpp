#include "CornerNotices.h"

#include "Dialog.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>

namespace {

struct Notice_c
{
    QPointer<Dialog> dialog;
    const Dialog *key = nullptr;   // found again also while its destructor runs
    bool standIn = false;
    CornerNotices::Place_c place;  // standing ones only
};

struct Column_c
{
    QRect workArea;
    QList<Notice_c> standing;   // in showing order
    QList<Notice_c> waiting;    // stand-ins first, each kind in arrival order
    int busy = 0;               // a change under way: those waiting are shown once it is done
};

// Never destroyed: a shell deleted as the program ends still finds it.
Column_c &column()
{
    static Column_c *const shared = new Column_c;
    for (QList<Notice_c> *list : {&shared->standing, &shared->waiting})
        list->erase(std::remove_if(list->begin(), list->end(), [](const Notice_c &n) { return !n.dialog; }), list->end());
    return *shared;
}

int indexOf(const QList<Notice_c> &list, const Dialog *notice)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).key == notice)
            return i;
    }
    return -1;
}

QList<CornerNotices::Place_c> placesTaken(const Column_c &c, const Dialog *without = nullptr)
{
    QList<CornerNotices::Place_c> taken;
    for (const Notice_c &n : c.standing) {
        if (n.key != without)
            taken << n.place;
    }
    return taken;
}

QRect screenRect(const CornerNotices::Place_c &place, int width)
{
    const QRect area = CornerNotices::workArea();
    const int x = qMax(area.left(), area.left() + area.width() - width);
    // Only a notice taller than the whole area, alone, stands past its foot: its ✕ stays on it.
    const int y = qMax(area.top(), area.top() + area.height() - place.lift - place.tall);
    return QRect(x, y, width, place.tall);
}

// As a balloon goes: closed by the program, so nothing is activated.
void sendAway(Column_c &c, Dialog *notice)
{
    ++c.busy;
    const int waits = indexOf(c.waiting, notice);
    if (waits >= 0)
        c.waiting.removeAt(waits);
    notice->close();
    notice->deleteLater();
    --c.busy;
}

// Those waiting, in their order, each at the lowest place free as long as the first fits.
void showWaiting(Column_c &c)
{
    if (c.busy)
        return;
    ++c.busy;
    while (!c.waiting.isEmpty()) {
        Notice_c next = c.waiting.first();
        if (!next.dialog) {
            c.waiting.removeFirst();
            continue;
        }
        const int tall = next.dialog->height();
        int lift = CornerNotices::lowestFree(placesTaken(c), tall, CornerNotices::workArea().height());
        if (lift < 0 && c.standing.isEmpty())
            lift = 0;   // taller than the whole area: shown alone rather than never
        if (lift < 0)
            break;
        c.waiting.removeFirst();
        next.place = {lift, tall};
        c.standing.append(next);
        next.dialog->showAtCornerPlace(screenRect(next.place, next.dialog->width()));
    }
    --c.busy;
}

} // namespace

int CornerNotices::lowestFree(const QList<Place_c> &taken, int tall, int room)
{
    QList<Place_c> sorted = taken;
    std::sort(sorted.begin(), sorted.end(), [](const Place_c &a, const Place_c &b) { return a.lift < b.lift; });
    int lift = 0;
    for (const Place_c &p : qAsConst(sorted)) {
        if (lift + tall <= p.lift)
            break;
        lift = qMax(lift, p.lift + p.tall);
    }
    return lift + tall <= room ? lift : -1;
}

void CornerNotices::setWorkArea(const QRect &area)
{
    column().workArea = area;
}

QRect CornerNotices::workArea()
{
    const QRect set = column().workArea;
    if (!set.isEmpty())
        return set;
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 600);
}

void CornerNotices::arrive(Dialog *notice)
{
    Column_c &c = column();
    ++c.busy;
    // Shown again, it comes anew.
    for (QList<Notice_c> *list : {&c.standing, &c.waiting}) {
        const int at = indexOf(*list, notice);
        if (at >= 0)
            list->removeAt(at);
    }
    // Never taller than the work area: a text longer than the screen shows its start, and its ✕.
    if (notice->height() > workArea().height())
        notice->resize(notice->width(), workArea().height());
    const bool standIn = notice->isBalloonStandIn();
    int at = c.waiting.size();
    if (standIn) {
        at = 0;
        while (at < c.waiting.size() && c.waiting.at(at).standIn)
            ++at;
    }
    c.waiting.insert(at, {notice, notice, standIn, {}});
    if (standIn) {
        QList<Dialog *> all = standIns();
        while (all.size() > kMaxStandIns)
            sendAway(c, all.takeFirst());
    }
    --c.busy;
    showWaiting(c);
    // A stand-in with no other before it, and no place: the oldest stand-in's, where it fits.
    if (!standIn || indexOf(c.waiting, notice) != 0)
        return;
    for (const Notice_c &n : qAsConst(c.standing)) {
        if (!n.standIn)
            continue;
        if (lowestFree(placesTaken(c, n.key), notice->height(), workArea().height()) >= 0) {
            sendAway(c, n.dialog);
            showWaiting(c);
        }
        return;
    }
}

void CornerNotices::left(Dialog *notice)
{
    Column_c &c = column();
    bool freed = false;
    for (QList<Notice_c> *list : {&c.standing, &c.waiting}) {
        const int at = indexOf(*list, notice);
        if (at >= 0) {
            list->removeAt(at);
            freed = true;
        }
    }
    if (freed)
        showWaiting(c);
}

bool CornerNotices::holds(const Dialog *notice)
{
    const Column_c &c = column();
    return indexOf(c.standing, notice) >= 0 || indexOf(c.waiting, notice) >= 0;
}

bool CornerNotices::isWaiting(const Dialog *notice)
{
    return indexOf(column().waiting, notice) >= 0;
}

QList<Dialog *> CornerNotices::standIns()
{
    // Standing ones came before any waiting one of their kind.
    QList<Dialog *> out;
    const Column_c &c = column();
    for (const QList<Notice_c> *list : {&c.standing, &c.waiting}) {
        for (const Notice_c &n : *list) {
            if (n.standIn)
                out << n.dialog;
        }
    }
    return out;
}

QRect CornerNotices::placeOf(const Dialog *notice)
{
    const Column_c &c = column();
    const int at = indexOf(c.standing, notice);
    return at < 0 ? QRect() : screenRect(c.standing.at(at).place, notice->width());
}
