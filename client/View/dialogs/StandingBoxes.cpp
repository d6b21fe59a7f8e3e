#include "StandingBoxes.h"

#include "Dialog.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <tuple>

namespace {

const int cascadeStep = 28;

QPointer<StandingBoxes> &theOne()
{
    static QPointer<StandingBoxes> boxes;
    return boxes;
}

bool isWithin(const QWidget *widget, const QWidget *ancestor)
{
    for (const QWidget *up = widget; up; up = up->parentWidget()) {
        if (up == ancestor)
            return true;
    }
    return false;
}

bool isLaidOut(const Dialog *shell)
{
    return shell->isBox() || shell->isPlacedBesideBoxes();
}

QList<QRect> movedBy(const QList<QRect> &rects, const QPoint &d)
{
    QList<QRect> out;
    for (const QRect &r : rects)
        out << r.translated(d);
    return out;
}

// Each button wholly under one of the boxes or clear of all.
bool buttonsWhole(const QList<QRect> &boxes, const QList<QRect> &buttons)
{
    for (const QRect &button : buttons) {
        bool covered = false;
        bool cut = false;
        for (const QRect &box : boxes) {
            if (box.contains(button))
                covered = true;
            else if (box.intersects(button))
                cut = true;
        }
        if (cut && !covered)
            return false;
    }
    return true;
}

bool clearOfAll(const QList<QRect> &rects, const QList<QRect> &others)
{
    return std::none_of(rects.cbegin(), rects.cend(), [&](const QRect &r) {
        return std::any_of(others.cbegin(), others.cend(), [&](const QRect &o) { return r.intersects(o); });
    });
}

qint64 overlapArea(const QList<QRect> &rects, const QList<QRect> &others)
{
    qint64 area = 0;
    for (const QRect &r : rects) {
        for (const QRect &o : others) {
            const QRect both = r.intersected(o);
            area += qint64(both.width()) * both.height();
        }
    }
    return area;
}

// The window a window stands on (its parent's), null for a window of its own.
const QWidget *windowUnder(const QWidget *window)
{
    return window->parentWidget() ? window->parentWidget()->window() : nullptr;
}

// Whether the modal window blocks `shell`, a window outside it, as the framework judges it: an
// application-modal one blocks every such window; a window-modal one (a folder chooser) only the
// windows up its own chain and those standing on them, not a window of its own (a corner notice)
// nor one on another chain.
bool blocks(const QWidget *modal, const QWidget *shell)
{
    if (modal->windowModality() != Qt::WindowModal)
        return true;
    for (const QWidget *w = shell; w; w = windowUnder(w)) {
        for (const QWidget *m = windowUnder(modal); m; m = windowUnder(m)) {
            if (m == w)
                return true;
        }
    }
    return false;
}

void sortUnique(QList<int> &values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

// Without a window manager nothing gives a shell the keys when it is clicked (the shells bypass it):
// a press on a shell does, so that the user types where they click. The framework holds back the
// presses on a window a modal box blocks, so every press that reaches a shell may give it the keys
// (also a box left clickable beside a window-modal chooser).
class KeysOnPress final : public QObject
{
public:
    explicit KeysOnPress(QObject *parent)
        : QObject(parent)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
            return false;
        auto *shell = qobject_cast<Dialog *>(static_cast<QWidget *>(watched)->window());
        if (shell && shell->isWindow())
            shell->takeKeysOnPress();
        return false;
    }
};

// A modal window that is no shell (a folder chooser) coming or going changes what is blocked: the
// veils follow it as they follow the modal boxes.
class VeilsFollowModalWindows final : public QObject
{
public:
    VeilsFollowModalWindows(QObject *parent, std::function<void()> refresh)
        : QObject(parent)
        , m_refresh(std::move(refresh))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || !watched->isWidgetType())
            return false;
        const auto *window = static_cast<QWidget *>(watched);
        if (window->isWindow() && window->isModal() && !qobject_cast<const Dialog *>(window))
            m_refresh();
        return false;
    }

private:
    std::function<void()> m_refresh;
};

} // namespace

StandingBoxes::StandingBoxes()
    : QObject(qApp)
{
    new KeysOnPress(this);
    new VeilsFollowModalWindows(this, [this] { scheduleVeils(); });
}

StandingBoxes &StandingBoxes::instance()
{
    if (!theOne())
        theOne() = new StandingBoxes;
    return *theOne();
}

StandingBoxes *StandingBoxes::existing()
{
    return theOne();
}

// ---- geometry ---------------------------------------------------------------------------------

QList<QPoint> StandingBoxes::tile(const QRect &area, const QList<QSize> &sizes, const QRect &screen)
{
    const int n = int(sizes.size());
    const QPoint centre = area.center();
    const auto clampX = [&](int x, int w) {
        return screen.isEmpty() ? x : qBound(screen.left(), x, qMax(screen.left(), screen.right() + 1 - w));
    };
    const auto clampY = [&](int y, int h) {
        return screen.isEmpty() ? y : qBound(screen.top(), y, qMax(screen.top(), screen.bottom() + 1 - h));
    };
    for (int columns = 1; columns <= n; ++columns) {
        const int perColumn = (n + columns - 1) / columns;
        QList<int> widths;
        QList<int> heights;
        for (int i = 0; i < n; ++i) {
            const int c = i / perColumn;
            if (c >= int(widths.size())) {
                widths << 0;
                heights << -gap;
            }
            widths[c] = qMax(widths[c], sizes[i].width());
            heights[c] += sizes[i].height() + gap;
        }
        int totalWidth = gap * (int(widths.size()) - 1);
        for (int w : qAsConst(widths))
            totalWidth += w;
        const int tallest = *std::max_element(heights.cbegin(), heights.cend());
        if (!screen.isEmpty() && (tallest > screen.height() || totalWidth > screen.width()))
            continue;
        QList<QPoint> places;
        int left = clampX(centre.x() - totalWidth / 2, totalWidth);
        for (int c = 0, i = 0; c < int(widths.size()); ++c) {
            int y = clampY(centre.y() - heights[c] / 2, heights[c]);
            for (int k = 0; k < perColumn && i < n; ++k, ++i) {
                places << QPoint(left + (widths[c] - sizes[i].width()) / 2, y);
                y += sizes[i].height() + gap;
            }
            left += widths[c] + gap;
        }
        return places;
    }
    // No room: each a step further, so that the title bars of those under it still show.
    QList<QPoint> places;
    for (int i = 0; i < n; ++i) {
        const QSize &size = sizes[i];
        places << QPoint(clampX(centre.x() - size.width() / 2 + cascadeStep * i, size.width()),
                         clampY(centre.y() - size.height() / 2 + cascadeStep * i, size.height()));
    }
    return places;
}

int StandingBoxes::clearOfButtons(const QList<QRect> &boxes, const QList<QRect> &buttons, const QRect &screen)
{
    const auto fits = [&](int dy) {
        if (!buttonsWhole(movedBy(boxes, QPoint(0, dy)), buttons))
            return false;
        for (const QRect &box : boxes) {
            if (dy && !screen.isEmpty() && screen.contains(box) && !screen.contains(box.translated(0, dy)))
                return false;
        }
        return true;
    };
    if (fits(0))
        return 0;
    QList<int> moves;
    for (const QRect &box : boxes) {
        for (const QRect &button : buttons) {
            moves << button.top() - gap - 1 - box.bottom()   // ends above it
                  << button.bottom() + gap + 1 - box.top()   // begins below it
                  << button.top() - gap - box.top()          // covers it from just above
                  << button.bottom() + gap - box.bottom();   // covers it down to just below
        }
    }
    std::stable_sort(moves.begin(), moves.end(), [](int a, int b) { return qAbs(a) < qAbs(b); });
    for (int dy : qAsConst(moves)) {
        if (fits(dy))
            return dy;
    }
    return 0;
}

namespace {

// A move of the new boxes, as good as it is: free (0), or over standing ones (1 clear of their
// buttons and keeping its own clear of them, 2 clear of their buttons, 3 or 4 neither), by how
// much, and how far.
struct Move_c
{
    bool found = false;
    int rank = 0;
    qint64 overlap = 0;
    qint64 distance = 0;
    QPoint d;

    bool betterThan(const Move_c &o) const
    {
        // Of moves as good and as far, the one that goes lower, then further right.
        return !o.found || std::make_tuple(rank, overlap, distance, -d.y(), -d.x())
                               < std::make_tuple(o.rank, o.overlap, o.distance, -o.d.y(), -o.d.x());
    }
};

// The nearest place lies where the boxes are wanted or with an edge of a box (or of one of its
// buttons) `margin` from an edge of what it keeps clear of, against a screen edge, or (up or down
// only) `gap` from an edge of an owner's button it covers or keeps clear of.
void candidateMoves(const StandingBoxes::Placement_c &p, int margin, QList<int> &dxs, QList<int> &dys)
{
    const int gap = StandingBoxes::gap;
    dxs = {0};
    dys = {0};
    const auto against = [&](const QList<QRect> &movers, const QRect &r) {
        for (const QRect &m : movers) {
            dxs << r.left() - margin - 1 - m.right() << r.right() + margin + 1 - m.left();
            dys << r.top() - margin - 1 - m.bottom() << r.bottom() + margin + 1 - m.top();
        }
    };
    for (const StandingBoxes::Standing_c &s : p.standing) {
        against(p.boxes, s.frame);
        against(p.boxButtons, s.frame);
        for (const QRect &button : s.buttons)
            against(p.boxes, button);
    }
    for (const QRect &button : p.ownerButtons) {
        for (const QRect &m : p.boxes) {
            dys << button.top() - gap - 1 - m.bottom() << button.bottom() + gap + 1 - m.top()
                << button.top() - gap - m.top() << button.bottom() + gap - m.bottom();
        }
    }
    if (!p.screen.isEmpty()) {
        for (const QRect &m : p.boxes) {
            dxs << p.screen.left() - m.left() << p.screen.right() - m.right();
            dys << p.screen.top() - m.top() << p.screen.bottom() - m.bottom();
        }
    }
    sortUnique(dxs);
    sortUnique(dys);
}

Move_c nearestMove(const StandingBoxes::Placement_c &p, int margin)
{
    QList<QRect> frames;
    QList<QRect> standingButtons;
    for (const StandingBoxes::Standing_c &s : p.standing) {
        frames << s.frame.adjusted(-margin, -margin, margin, margin);
        standingButtons << s.buttons;
    }
    QList<int> dxs;
    QList<int> dys;
    candidateMoves(p, margin, dxs, dys);
    Move_c best;
    for (int dx : qAsConst(dxs)) {
        for (int dy : qAsConst(dys)) {
            Move_c move;
            move.found = true;
            move.d = QPoint(dx, dy);
            const QList<QRect> boxes = movedBy(p.boxes, move.d);
            if (!p.screen.isEmpty()
                && !std::all_of(boxes.cbegin(), boxes.cend(), [&](const QRect &b) { return p.screen.contains(b); }))
                continue;
            if (!buttonsWhole(boxes, p.ownerButtons))
                continue;
            move.overlap = overlapArea(boxes, frames);
            if (move.overlap > 0)
                move.rank = 1 + (clearOfAll(boxes, standingButtons) ? 0 : 2)
                            + (clearOfAll(movedBy(p.boxButtons, move.d), frames) ? 0 : 1);
            move.distance = qint64(dx) * dx + qint64(dy) * dy;
            if (move.betterThan(best))
                best = move;
        }
    }
    return best;
}

} // namespace

QPoint StandingBoxes::freeOffset(const Placement_c &p)
{
    const Move_c spaced = nearestMove(p, gap);
    if (spaced.rank == 0)
        return spaced.d;
    // No room for the whole space between them: as much of it as there is; touching is not covering.
    for (int margin = gap - 1; margin >= 0; --margin) {
        const Move_c closer = nearestMove(p, margin);
        if (closer.found && closer.rank == 0)
            return closer.d;
    }
    return spaced.d;
}

// ---- the process-wide part --------------------------------------------------------------------

void StandingBoxes::setLastHome(QWidget *window)
{
    instance().m_lastHome = window;
}

void StandingBoxes::setScreenArea(const QRect &area)
{
    instance().m_screenArea = area;
}

bool StandingBoxes::isStanding(const Dialog *box)
{
    const StandingBoxes *self = existing();
    return box && box->isVisible() && !(self && self->m_placedThisTurn.contains(box));
}

void StandingBoxes::made(Dialog *shell)
{
    instance().m_shells.append(shell);
}

void StandingBoxes::gone(Dialog *shell)
{
    StandingBoxes *self = existing();
    if (!self)
        return;
    shell->removeEventFilter(self);
    // Deleted while shown, or with its parent: what the user may still answer stays.
    self->m_modal.removeAll(shell);
    self->handOnAnswerables(shell);
    self->m_shells.removeAll(shell);
    self->m_homes.remove(shell);
    self->m_placedThisTurn.remove(shell);
    // What this box blocked is usable again (no hide event reaches the shell from here on).
    self->scheduleVeils();
}

void StandingBoxes::shown(Dialog *shell)
{
    StandingBoxes &self = instance();
    if (shell->isWindow() && shell->isModal()) {
        self.m_modal.removeAll(shell);
        self.m_modal.append(shell);
        // Once this box is up: the boxes the user may answer beside it come in front of it.
        QTimer::singleShot(0, shell, [shell] {
            if (StandingBoxes *boxes = existing())
                boxes->takeAnswerables(shell);
        });
    }
    self.scheduleVeils();
}

void StandingBoxes::hidden(Dialog *shell)
{
    StandingBoxes &self = instance();
    self.m_modal.removeAll(shell);
    self.scheduleVeils();
}

QWidget *StandingBoxes::keysBack(Dialog *shell)
{
    StandingBoxes &self = instance();
    // A box moved onto another window is shown again and leaves the keys where they were.
    if (!shell->isWindow() || shell == self.m_moving)
        return nullptr;
    QWidget *keys = self.frontModal(shell);
    if (!keys && shell->parentWidget()) {
        QWidget *owner = shell->parentWidget()->window();
        if (owner != shell && owner->isVisible())
            keys = owner;
    }
    // Over no window (a corner notice): back to the window of the client that had them before
    // the press that gave them to the shell.
    QWidget *before = shell->keysBeforeAsked();
    if (!keys && before && before->isVisible() && !isWithin(before, shell))
        keys = before;
    if (keys)
        keys->activateWindow();
    return keys;
}

void StandingBoxes::keepHome(Dialog *box)
{
    QPointer<QWidget> &home = instance().m_homes[box];
    if (!home)
        home = box->parentWidget();
}

void StandingBoxes::standInFrontOfModal(Dialog *box)
{
    QWidget *front = QApplication::activeModalWidget();
    if (front && front != box && !isWithin(front, box))
        instance().standOn(box, front, nullptr);
}

// ---- placing a new box ------------------------------------------------------------------------

void StandingBoxes::placeOverItsWindow(Dialog *box)
{
    place(box, instance().ownerWindow(box));
}

void StandingBoxes::place(Dialog *box, QWidget *owner)
{
    StandingBoxes &self = instance();
    const QList<Dialog *> group = self.laidOutWith(box, owner);
    self.markPlaced(box);
    const QRect screen = self.screenFor(owner);
    const QList<Standing_c> standing = self.standingBeside(group, owner, screen);
    // Alone, with nothing standing, a window keeps the place it was shown in.
    if (group.size() == 1 && !box->isBox() && standing.isEmpty())
        return;
    QList<QRect> places = layOut(group, owner, standing, screen);
    const auto overStanding = [&standing](const QRect &r) {
        return std::any_of(standing.cbegin(), standing.cend(), [&r](const Standing_c &s) { return s.frame.intersects(r); });
    };
    if (group.size() > 1 && std::any_of(places.cbegin(), places.cend(), overStanding)) {
        // No free place holds this turn's boxes together: those before this one stay where they
        // are, and this one goes beside them.
        QList<Standing_c> beside = standing;
        for (const Dialog *b : group) {
            if (b != box)
                beside << Standing_c{b->frameGeometry(), b->pageButtons()};
        }
        box->move(layOut({box}, owner, beside, screen).constFirst().topLeft());
        return;
    }
    for (int i = 0; i < int(group.size()); ++i)
        group[i]->move(places[i].topLeft());
}

// Where boxes laid out together go among those standing: a box over the middle of its window, a
// window alone where it was shown; together as near that as a free place allows.
QList<QRect> StandingBoxes::layOut(const QList<Dialog *> &group, const QWidget *owner,
                                   const QList<Standing_c> &standing, const QRect &screen)
{
    Placement_c p;
    p.screen = screen;
    p.standing = standing;
    QList<QSize> sizes;
    for (Dialog *b : group) {
        // Sizes as the layout will have them once the shadow's margins are in.
        if (b->layout())
            b->layout()->activate();
        sizes << b->frameGeometry().size();
    }
    if (group.size() == 1 && !group.constFirst()->isBox()) {
        p.boxes << group.constFirst()->frameGeometry();
    } else {
        const QList<QPoint> places = tile(owner ? owner->frameGeometry() : screen, sizes, screen);
        for (int i = 0; i < int(group.size()); ++i)
            p.boxes << QRect(places[i], sizes[i]);
    }
    for (int i = 0; i < int(group.size()); ++i)
        p.boxButtons << movedBy(group[i]->pageButtons(), p.boxes[i].topLeft() - group[i]->frameGeometry().topLeft());
    // Over its own window placed beside the boxes (a job or batch window): its buttons whole.
    const auto *window = qobject_cast<const Dialog *>(owner);
    if (window && window->isPlacedBesideBoxes())
        p.ownerButtons = window->pageButtons();
    const QPoint d = standing.isEmpty() ? QPoint(0, clearOfButtons(p.boxes, p.ownerButtons, screen)) : freeOffset(p);
    return movedBy(p.boxes, d);
}

// The boxes placed in this turn of the event loop over the same window, then this one: none of
// them was shown to the user yet, so they are laid out anew together.
QList<Dialog *> StandingBoxes::laidOutWith(Dialog *box, const QWidget *owner) const
{
    QList<Dialog *> group;
    for (Dialog *shell : m_shells) {
        if (shell != box && m_placedThisTurn.contains(shell) && shell->isWindow() && shell->isVisible()
            && ownerWindow(shell) == owner)
            group << shell;
    }
    return group << box;
}

// Every box and window beside them shown on the screen, but for those laid out now and the window
// they stand over.
QList<StandingBoxes::Standing_c> StandingBoxes::standingBeside(const QList<Dialog *> &group, const QWidget *owner,
                                                               const QRect &screen) const
{
    QList<Standing_c> standing;
    for (Dialog *shell : m_shells) {
        if (group.contains(shell) || shell == owner || !isLaidOut(shell) || !shell->isWindow() || !shell->isVisible())
            continue;
        const QRect frame = shell->frameGeometry();
        if (screen.isEmpty() || screen.intersects(frame))
            standing << Standing_c{frame, shell->pageButtons()};
    }
    return standing;
}

void StandingBoxes::markPlaced(Dialog *box)
{
    m_placedThisTurn.insert(box);
    if (m_turnDue)
        return;
    m_turnDue = true;
    QTimer::singleShot(0, this, [this] {
        m_turnDue = false;
        m_placedThisTurn.clear();
    });
}

QRect StandingBoxes::screenFor(const QWidget *owner) const
{
    if (!m_screenArea.isEmpty())
        return m_screenArea;
    const QScreen *screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The window a box stands over: the first one up its parents (up its home's, for a box the user
// may answer beside a modal box) that is no box.
QWidget *StandingBoxes::ownerWindow(const Dialog *box) const
{
    const auto startOf = [this](const Dialog *b) -> QWidget * {
        QWidget *home = m_homes.value(b);
        return b->isAnswerableBesideModal() && home ? home : b->parentWidget();
    };
    QWidget *start = startOf(box);
    QWidget *up = start ? start->window() : nullptr;
    while (auto *b = qobject_cast<Dialog *>(up)) {
        if (!b->isBox())
            break;
        start = startOf(b);
        up = start && start != b ? start->window() : nullptr;
    }
    return up;
}

// ---- boxes answered beside a modal box --------------------------------------------------------

bool StandingBoxes::eventFilter(QObject *watched, QEvent *event)
{
    // A modal box an answerable box stands on goes: the answerable one is handed on.
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        auto *host = static_cast<QWidget *>(watched);
        host->removeEventFilter(this);
        handOnAnswerables(host);
    }
    return false;
}

QWidget *StandingBoxes::homeBeside(const Dialog *box, const QWidget *going) const
{
    for (QWidget *candidate : {m_homes.value(box).data(), m_lastHome.data()}) {
        if (candidate && !isWithin(candidate, going) && !isWithin(candidate, box))
            return candidate;
    }
    return nullptr;
}

// The modal box in front once `going` is gone; null when none stands.
Dialog *StandingBoxes::frontModal(const QWidget *going) const
{
    Dialog *front = nullptr;
    for (const QPointer<Dialog> &m : qAsConst(m_modal)) {
        if (m && m != going && m->isVisible() && !isWithin(m, going))
            front = m;
    }
    return front;
}

// The answerable boxes standing on `going` (hidden or about to be deleted) stand on the modal box
// still in front, or go back to their home, or to the main window; each where it stood.
void StandingBoxes::handOnAnswerables(QWidget *going)
{
    Dialog *next = frontModal(going);
    // The keys go where they go when a modal box closes: to the modal box still in front, else to
    // the window the box stood over, never to the boxes handed on.
    QWidget *keys = next;
    if (!keys && going->parentWidget() && going->parentWidget()->window()->isVisible())
        keys = going->parentWidget()->window();
    const QList<Dialog *> shells = m_shells;
    for (Dialog *box : shells) {
        if (!box->isAnswerableBesideModal() || box->parentWidget() != going)
            continue;
        if (next && !isWithin(next, box))
            standOn(box, next, keys);
        else
            standOn(box, homeBeside(box, going), keys);
    }
}

// Moves the box (shown or not) to be a window of host, where it stood. Moving raises it and leaves
// the keys with `keys`, the window that has them: showing a window anew may activate it (it does
// on some platforms), and a box the farm raised must not take the keys from a window the user
// types in.
void StandingBoxes::standOn(Dialog *box, QWidget *host, QWidget *keys)
{
    if (!host || box->parentWidget() == host || host == box)
        return;
    const QPoint place = box->pos();
    const bool shown = box->isVisible();
    const QPointer<Dialog> moving = m_moving;
    m_moving = box;
    box->setParent(host, box->windowFlags());
    m_moving = moving;
    box->move(place);
    if (host != m_homes.value(box))
        host->installEventFilter(this);
    if (shown) {
        box->show();
        box->setShadow();
        box->raise();
        if (keys && keys != box && keys->isVisible())
            keys->activateWindow();
    }
    // Usable at once where it stands now, not after the next turn of the event loop.
    refreshVeils();
}

void StandingBoxes::takeAnswerables(Dialog *modal)
{
    if (!modal->isVisible() || !modal->isModal())
        return;
    const QList<Dialog *> shells = m_shells;
    for (Dialog *box : shells) {
        // The modal box was given the keys as it was shown: it keeps them.
        if (box != modal && box->isAnswerableBesideModal() && box->isVisible() && !isWithin(modal, box))
            standOn(box, modal, modal);
    }
}

// ---- veils ------------------------------------------------------------------------------------

void StandingBoxes::scheduleVeils()
{
    if (m_veilsDue)
        return;
    m_veilsDue = true;
    QTimer::singleShot(0, this, &StandingBoxes::refreshVeils);
}

// The shells the framework blocks are veiled. It asks the modal windows newest first: the first
// that is the shell or holds it leaves it usable, so a modal window blocks only the windows shown
// before it (a box over a modal window stays usable, whoever its parent is); the first that blocks
// it (an application-modal one: any window outside it; a window-modal one: its own chain) blocks it.
void StandingBoxes::refreshVeils()
{
    m_veilsDue = false;
    // Newest first. A modal window that is no shell (a folder chooser) counts while it is in front;
    // the shells are application-modal, so one shown over it blocks all that it would. A modal box
    // on its way out (being deleted) is in front no more: it blocks nothing.
    QList<const QWidget *> modals;
    const QWidget *front = QApplication::activeModalWidget();
    if (front && !qobject_cast<const Dialog *>(front))
        modals << front;
    for (auto it = m_modal.crbegin(); it != m_modal.crend(); ++it) {
        if (*it && (*it)->isVisible())
            modals << it->data();
    }
    for (Dialog *shell : qAsConst(m_shells)) {
        bool blocked = false;
        if (shell->isWindow() && shell->isVisible()) {
            for (const QWidget *modal : qAsConst(modals)) {
                if (isWithin(shell, modal))
                    break;
                if (blocks(modal, shell)) {
                    blocked = true;
                    break;
                }
            }
        }
        shell->setVeiled(blocked);
    }
}
