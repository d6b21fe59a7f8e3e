#include "Dialog.h"

#include "ButtonSlots.h"
#include "CustomShadowEffect.h"
#include "Desktop.h"
#include "Form.h"
#include "ui_Dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {
const int shadowMargin = 15;
const int plainFrameWidth = 1;
// The title bar's colour: the frame continues it around the body.
const QColor plainFrameColour(89, 101, 116);
const Qt::WindowFlags modalFlags = Qt::Dialog | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint;
const Qt::WindowFlags cornerFlags =
    Qt::Tool | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

// Between the boxes that stand side by side.
const int boxGap = 8;
const int cascadeStep = 28;
// What a veiled page shows through.
const QColor veilColour(255, 255, 255, 150);

// Every shell, in making order; the modal ones in the order they were shown.
QList<Dialog *> &allShells()
{
    static QList<Dialog *> shells;
    return shells;
}

QList<QPointer<Dialog>> &modalShells()
{
    static QList<QPointer<Dialog>> shells;
    return shells;
}

bool veilsPending = false;

QPointer<QWidget> &lastHome()
{
    static QPointer<QWidget> window;
    return window;
}

QRect &screenArea()
{
    static QRect area;
    return area;
}

bool isWithin(const QWidget *widget, const QWidget *ancestor)
{
    for (const QWidget *up = widget; up; up = up->parentWidget()) {
        if (up == ancestor)
            return true;
    }
    return false;
}

// Covers a blocked shell's page; the clicks it takes go nowhere.
class Veil : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), veilColour);
    }
};

} // namespace

// Hands the answerable boxes standing on a modal box on when that box goes.
class AnswerKeeper : public QObject
{
public:
    static AnswerKeeper *instance()
    {
        if (!keeper())
            keeper() = new AnswerKeeper(qApp);
        return keeper();
    }
    static QPointer<AnswerKeeper> &keeper()
    {
        static QPointer<AnswerKeeper> made;
        return made;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Hide || !watched->isWidgetType())
            return false;
        auto *host = static_cast<QWidget *>(watched);
        host->removeEventFilter(this);
        Dialog::handOnAnswerables(host);
        return false;
    }

private:
    using QObject::QObject;
};

Dialog::Dialog(QWidget *page, const QString &title, bool showMinBtn, bool resizable, bool deleteOnClose,
               QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::Dialog)
    , showMinBtn(showMinBtn)
    , resizable(resizable)
    , deleteOnClose(deleteOnClose)
{
    build(page, title);
    // The offline-order search panel sits inside the main window and paints its own background.
    wantsTranslucency = title != tr("搜索线下订单");
    fitTranslucency();
}

Dialog::Dialog(Form *messagePage, const QString &title, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::Dialog)
{
    build(messagePage, title);
    form = messagePage;
}

Dialog::~Dialog()
{
    if (AnswerKeeper::keeper())
        removeEventFilter(AnswerKeeper::keeper());
    // Deleted while shown, or with its parent: what the user may still answer stays.
    modalShells().removeAll(this);
    handOnAnswerables(this);
    allShells().removeAll(this);
    // What this box blocked is usable again (no hide event reaches this class from here on).
    scheduleVeils();
    if (form)
        form->deleteLater();
    delete ui;
}

void Dialog::build(QWidget *page, const QString &title)
{
    allShells().append(this);
    ui->setupUi(this);
    connectButtons(this, {
        {ui->minimizeBtn, &Dialog::on_minimizeBtn_clicked},
        {ui->normalBtn, &Dialog::on_normalBtn_clicked},
        {ui->closeBtn, &Dialog::on_closeBtn_clicked},
    });
    setWindowFlags(Qt::FramelessWindowHint);
    if (page) {
        page->setParent(ui->bodyWidget);
        ui->gridLayout->addWidget(page, 0, 0, 1, 1);
    }
    setTitle(title);
    if (!showMinBtn)
        ui->minimizeBtn->hide();
    if (resizable)
        ui->titleWidget->installEventFilter(this);
    else
        ui->normalBtn->hide();
    ui->m_widgetMain->installEventFilter(this);   // draws the plain frame
}

// Translucent only while a compositing manager shows what lies behind: without one the
// transparent pixels are black. Asked before each showing that makes the native window anew.
void Dialog::fitTranslucency()
{
    if (!wantsTranslucency)
        return;
    const bool composited = platform::compositingManagerRunning();
    if (testAttribute(Qt::WA_TranslucentBackground) == composited)
        return;
    setAttribute(Qt::WA_TranslucentBackground, composited);
    if (!composited)
        setAttribute(Qt::WA_NoSystemBackground, false);
    // The native window has its visual (with or without alpha) from its making: a hidden shell
    // that was made for the other desktop is made anew at its next showing.
    if (isWindow() && !isVisible() && testAttribute(Qt::WA_WState_Created))
        destroy();
}

void Dialog::setTitle(const QString &title)
{
    ui->titleLabel->setText(title);
    // The task bar and the window switcher name the window by it, even with the frame drawn by us.
    setWindowTitle(title.isEmpty() ? QStringLiteral("Korvane") : title);
}

QString Dialog::getTitle() const
{
    return ui->titleLabel->text();
}

void Dialog::hideTitleBar()
{
    ui->titleWidget->hide();
}

void Dialog::hideCloseBtn()
{
    ui->closeBtn->setEnabled(false);
    ui->closeBtn->hide();
}

void Dialog::setShadow()
{
    if (!platform::compositingManagerRunning()) {
        // The plain frame: one pixel in the title bar's colour, no shadow band.
        shadowOn = false;
        plainFrameOn = isWindow();
        ui->m_widgetMain->setGraphicsEffect(nullptr);
        const int m = plainFrameOn ? plainFrameWidth : 0;
        ui->m_widgetMain->setContentsMargins(m, m, m, m);
        ui->m_widgetMain->update();
        return;
    }
    plainFrameOn = false;
    shadowOn = true;
    auto *effect = new CustomShadowEffect(ui->m_widgetMain);
    effect->setBlurRadius(20.0);
    effect->setDistance(3.0);
    effect->setColor(QColor(0, 0, 0, 80));
    ui->m_widgetMain->setGraphicsEffect(effect); // deletes the earlier one
    ui->m_widgetMain->setContentsMargins(shadowMargin, shadowMargin, shadowMargin, shadowMargin);
}

void Dialog::removeShadow()
{
    shadowOn = false;
    plainFrameOn = false;
    ui->m_widgetMain->setContentsMargins(0, 0, 0, 0);
}

int Dialog::execDialog()
{
    wantsTranslucency = true;
    fitTranslucency();
    setWindowFlags(modalFlags);
    show();
    hide();
    setShadow();
    // Over the parent's window, beside the boxes standing there.
    if (parentWidget())
        arrangeBoxesOver(ownerWindow());
    exec();
    return result;
}

void Dialog::showingStep(bool isModal)
{
    if (isModal) {
        setModal(true);
        fitTranslucency();
        setWindowFlags(modalFlags);
        show();
    } else {
        if (isMinimized())
            showNormal();
        show();
        activateWindow();
    }
}

void Dialog::showDialogCenter(bool isModal)
{
    showingStep(isModal);
    setShadow();
}

void Dialog::showDialogCenterOf(bool isModal, int x, int y, int width, int height)
{
    showingStep(isModal);
    setGeometry(x + (width - this->width()) / 2, y + (height - this->height()) / 2, this->width(), this->height());
    if (getTitle().isEmpty()) {
        ui->titleWidget->hide();
        setStyleSheet(QStringLiteral("#Dialog{border:0px;}"));
    } else if (getTitle() == tr("关于客户端")) {
        ui->titleWidget->hide();
        setStyleSheet(QStringLiteral("#Dialog{border:1px solid #2e527e;border-radius:2px;}"));
    }
    setShadow();
    if (besideBoxes && parentWidget())
        arrangeBoxesOver(ownerWindow());
}

void Dialog::moveDialogToCenter(int screenWidth, int screenHeight, int dialogWidth, int dialogHeight)
{
    setGeometry((screenWidth - dialogWidth) / 2, (screenHeight - dialogHeight) / 2, dialogWidth, dialogHeight);
    setShadow();
}

void Dialog::showInCorner(int lift)
{
    adjustSize();
    setWindowFlags(cornerFlags);
    const int w = width();
    const int h = height();
    QScreen *screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : w;
    // The work area is the screen without the task bar; the shell's bottom edge rests on its end.
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, w, h);
    const int workHeight = work.y() + work.height();
    // lift: the height of the notices already standing in the corner, which this one goes above.
    const int bottom = workHeight - qMax(0, lift);
    move(screenWidth - w, bottom - h);
    show();
    activateWindow();

    auto *animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(200);
    animation->setEasingCurve(QEasingCurve::OutSine);
    animation->setStartValue(QRect(screenWidth - w, bottom, w, h));
    animation->setEndValue(QRect(screenWidth - w, bottom - h, w, h));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void Dialog::slotShowDialogCenter(bool isModal)
{
    showingStep(isModal);
}

void Dialog::slotMoveDialogToCenter(int screenWidth, int screenHeight, int dialogWidth, int dialogHeight)
{
    moveDialogToCenter(screenWidth, screenHeight, dialogWidth, dialogHeight);
}

void Dialog::slotTimeout()
{
    deleteLater();
}

void Dialog::on_minimizeBtn_clicked()
{
    showMinimized();
}

void Dialog::on_normalBtn_clicked()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void Dialog::on_closeBtn_clicked()
{
    result = form ? form->getResult() : -1;
    hide();
    activateWindow();
    emit signalEnded(result);
    // A message shown without waiting is deleted when it goes, whichever way it is closed.
    if (deleteOnClose || testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}

bool Dialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->titleWidget && event->type() == QEvent::MouseButtonDblClick) {
        on_normalBtn_clicked();
        return true;
    }
    if (watched == ui->m_widgetMain && event->type() == QEvent::Resize && isVeiled())
        veil->setGeometry(ui->m_widgetMain->contentsRect());
    if (watched == ui->m_widgetMain && event->type() == QEvent::Paint && plainFrameOn) {
        QPainter painter(ui->m_widgetMain);
        painter.setPen(plainFrameColour);
        painter.drawRect(ui->m_widgetMain->rect().adjusted(0, 0, -1, -1));
        return true;   // the page and the title bar paint the inside themselves

    }
    return QDialog::eventFilter(watched, event);
}

Qt::Edges Dialog::edgesOf(int hit)
{
    switch (hit) {
    case 10: return Qt::LeftEdge;
    case 11: return Qt::RightEdge;
    case 12: return Qt::TopEdge;
    case 13: return Qt::TopEdge | Qt::LeftEdge;
    case 14: return Qt::TopEdge | Qt::RightEdge;
    case 15: return Qt::BottomEdge;
    case 16: return Qt::BottomEdge | Qt::LeftEdge;
    case 17: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
    }
}

int Dialog::hitTest(int x, int y, int w, int h)
{
    int answer = 0;
    const bool left = x >= 1 && x <= 4;
    const bool right = x >= w - 4 && x <= w - 1;
    const bool top = y >= 1 && y <= 4;
    const bool bottom = y >= h - 4 && y <= h - 1;
    if (left)
        answer = 10;
    if (right)
        answer = 11;
    if (top)
        answer = 12;
    if (bottom)
        answer = 15;
    if (left && top)
        answer = 13;
    if (right && top)
        answer = 14;
    if (left && bottom)
        answer = 16;
    if (right && bottom)
        answer = 17;
    return answer;
}

// Without a native hit test (X11, Wayland) the edges hand the resize to the window system.
bool Dialog::startEdgeResize(const QPoint &pos)
{
    if (!resizable || !windowHandle())
        return false;
    const Qt::Edges edges = edgesOf(hitTest(pos.x(), pos.y(), width(), height()));
    return edges && windowHandle()->startSystemResize(edges);
}

void Dialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (startEdgeResize(event->pos())) {
        event->accept();
        return;
    }
    const int y = qRound(event->localPos().y());
    const int titleHeight = ui->titleWidget->height();
    const bool inTitle = shadowOn ? (y >= shadowMargin + 1 && y <= titleHeight + shadowMargin - 1)
                                  : (y >= 1 && y <= titleHeight - 1);
    if (inTitle) {
        dragging = true;
        dragOffset = event->globalPos() - pos();
        event->accept();
    }
}

void Dialog::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    dragging = false;
}

void Dialog::mouseMoveEvent(QMouseEvent *event)
{
    if (getTitle() == tr("搜索线下订单") || !dragging || event->buttons() == Qt::NoButton)
        return;
    if (isMaximized())
        showNormal();
    move(event->globalPos() - dragOffset);
    event->accept();
}

void Dialog::closeEvent(QCloseEvent *event)
{
    // The owner's window takes the focus back; a window the user hid (to the tray) stays hidden.
    if (getTitle() != tr("警告") && parentWidget()) {
        QWidget *owner = parentWidget()->window();
        if (owner != this && owner->isVisible())
            owner->activateWindow();
    }
    result = form ? form->getResult() : -1;
    event->accept();
    emit signalEnded(result);
}

void Dialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (isWindow() && isModal()) {
        modalShells().removeAll(this);
        modalShells().append(this);
        // Once this box is up: the boxes the user may answer beside it come in front of it.
        QTimer::singleShot(0, this, &Dialog::takeAnswerables);
    }
    scheduleVeils();
}

void Dialog::hideEvent(QHideEvent *event)
{
    if (shadowOn || plainFrameOn)
        removeShadow();
    modalShells().removeAll(this);
    QDialog::hideEvent(event);
    scheduleVeils();
}

// ---- boxes side by side -----------------------------------------------------------------------

void Dialog::setAnswerableBesideModal(bool on)
{
    answerable = on;
    if (on && !home)
        home = parentWidget();
}

void Dialog::setLastHome(QWidget *window)
{
    lastHome() = window;
}

void Dialog::setPlacedBesideBoxes(bool on)
{
    besideBoxes = on;
}

void Dialog::setScreenArea(const QRect &area)
{
    screenArea() = area;
}

QList<QPoint> Dialog::tile(const QRect &area, const QList<QSize> &sizes, const QRect &screen)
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
                heights << -boxGap;
            }
            widths[c] = qMax(widths[c], sizes[i].width());
            heights[c] += sizes[i].height() + boxGap;
        }
        int totalWidth = boxGap * (int(widths.size()) - 1);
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
                y += sizes[i].height() + boxGap;
            }
            left += widths[c] + boxGap;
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

int Dialog::clearOfButtons(const QList<QRect> &boxes, const QList<QRect> &buttons, const QRect &screen)
{
    const auto fits = [&](int dy) {
        for (const QRect &button : buttons) {
            bool covered = false;
            bool cut = false;
            for (const QRect &box : boxes) {
                const QRect moved = box.translated(0, dy);
                if (moved.contains(button))
                    covered = true;
                else if (moved.intersects(button))
                    cut = true;
            }
            if (cut && !covered)
                return false;
        }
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
            moves << button.top() - boxGap - 1 - box.bottom()   // ends above it
                  << button.bottom() + boxGap + 1 - box.top()   // begins below it
                  << button.top() - boxGap - box.top()          // covers it from just above
                  << button.bottom() + boxGap - box.bottom();   // covers it down to just below
        }
    }
    std::stable_sort(moves.begin(), moves.end(), [](int a, int b) { return qAbs(a) < qAbs(b); });
    for (int dy : qAsConst(moves)) {
        if (fits(dy))
            return dy;
    }
    return 0;
}

QWidget *Dialog::ownerWindow() const
{
    // A box the user may answer beside a modal box belongs where it came from, not on that box.
    const auto startOf = [](const Dialog *box) -> QWidget * {
        return box->answerable && box->home ? box->home.data() : box->parentWidget();
    };
    QWidget *start = startOf(this);
    QWidget *up = start ? start->window() : nullptr;
    while (auto *box = qobject_cast<Dialog *>(up)) {
        if (!box->isBox())
            break;
        start = startOf(box);
        up = start && start != box ? start->window() : nullptr;
    }
    return up;
}

void Dialog::arrangeBoxesOver(QWidget *owner, const QWidget *leaving)
{
    QList<Dialog *> boxes;
    for (Dialog *box : qAsConst(allShells())) {
        if (box != this && box->isTiled() && box->isWindow() && box->isVisible() && box->ownerWindow() == owner
            && !(leaving && isWithin(box, leaving)))
            boxes << box;
    }
    // Alone, a window keeps the place it was shown in.
    if (boxes.isEmpty() && !isBox())
        return;
    boxes << this;
    QList<QSize> sizes;
    for (Dialog *box : qAsConst(boxes)) {
        // Sizes as the layout will have them once the shadow's margins are in.
        if (box->layout())
            box->layout()->activate();
        sizes << box->frameGeometry().size();
    }
    const QScreen *screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect bounds = !screenArea().isEmpty() ? screenArea() : screen ? screen->availableGeometry() : QRect();
    const QRect area = owner ? owner->frameGeometry() : bounds;
    const QList<QPoint> places = tile(area, sizes, bounds);
    for (int i = 0; i < int(boxes.size()); ++i)
        boxes[i]->move(places[i]);
    keepButtonsWhole(owner, boxes);
}

void Dialog::keepButtonsWhole(QWidget *owner, const QList<Dialog *> &boxes)
{
    const auto *window = qobject_cast<Dialog *>(owner);
    if (!window || !window->besideBoxes)
        return;
    QList<QRect> buttons;
    for (const Dialog *shell : qAsConst(allShells())) {
        if (!shell->besideBoxes || !shell->isWindow() || !shell->isVisible() || boxes.contains(const_cast<Dialog *>(shell)))
            continue;
        for (const QPushButton *button : shell->ui->bodyWidget->findChildren<QPushButton *>()) {
            if (button->isVisible())
                buttons << QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        }
    }
    QList<QRect> rects;
    for (const Dialog *box : boxes)
        rects << box->frameGeometry();
    const QRect bounds = !screenArea().isEmpty() ? screenArea()
                         : owner->screen()   ? owner->screen()->availableGeometry()
                                             : QRect();
    const int dy = clearOfButtons(rects, buttons, bounds);
    if (dy) {
        for (Dialog *box : boxes)
            box->move(box->pos() + QPoint(0, dy));
    }
}

QWidget *Dialog::homeBeside(const QWidget *going) const
{
    for (QWidget *candidate : {home.data(), lastHome().data()}) {
        if (candidate && !isWithin(candidate, going) && !isWithin(candidate, this))
            return candidate;
    }
    return nullptr;
}

void Dialog::handOnAnswerables(QWidget *going)
{
    // The modal box still standing in front of the rest, if any.
    Dialog *next = nullptr;
    for (const QPointer<Dialog> &m : qAsConst(modalShells())) {
        if (m && m != going && m->isVisible() && !isWithin(m, going))
            next = m;
    }
    const QList<Dialog *> shells = allShells();
    for (Dialog *box : shells) {
        if (!box->answerable || box->parentWidget() != going)
            continue;
        if (next && !isWithin(next, box))
            box->standOn(next);
        else
            box->standOn(box->homeBeside(going));
        if (box->parentWidget() == going || !box->isVisible())
            continue;
        // Where it stood, unless that covers a box or window standing over the same window.
        QWidget *owner = box->ownerWindow();
        for (const Dialog *other : shells) {
            if (other != box && other->isTiled() && other->isWindow() && other->isVisible() && !isWithin(other, going)
                && other->ownerWindow() == owner && other->frameGeometry().intersects(box->frameGeometry())) {
                box->arrangeBoxesOver(owner, going);
                break;
            }
        }
    }
}

void Dialog::showBoxOver(QWidget *owner, bool isModal)
{
    QWidget *ownerWindow = owner ? owner->window() : nullptr;
    // Shown while a modal box stands: a window of that box, or the box would block it.
    QWidget *front = QApplication::activeModalWidget();
    if (answerable && front && front != this && !isWithin(front, this))
        standOn(front);
    if (!isModal && !(windowFlags() & Qt::Window))
        setWindowFlags(modalFlags);   // a window of its own, not a part of its parent
    showingStep(isModal);
    setShadow();
    arrangeBoxesOver(ownerWindow);
    raise();
}

void Dialog::standOn(QWidget *host)
{
    if (!host || parentWidget() == host || host == this)
        return;
    const QPoint place = pos();
    const bool shown = isVisible();
    setParent(host, windowFlags());
    move(place);
    if (host != home)
        host->installEventFilter(AnswerKeeper::instance());
    if (shown) {
        show();
        setShadow();
        raise();
        activateWindow();
    }
    // Usable at once where it stands now, not after the next turn of the event loop.
    refreshVeils();
}

void Dialog::takeAnswerables()
{
    if (!isVisible() || !isModal())
        return;
    for (Dialog *box : allShells()) {
        if (box != this && box->answerable && box->isVisible() && !isWithin(this, box))
            box->standOn(this);
    }
}

bool Dialog::isVeiled() const
{
    return veil && veil->isVisible();
}

void Dialog::setVeiled(bool on)
{
    if (on == isVeiled())
        return;
    if (!veil)
        veil = new Veil(ui->m_widgetMain);
    if (on) {
        veil->setGeometry(ui->m_widgetMain->contentsRect());
        veil->show();
        veil->raise();
    } else {
        veil->hide();
    }
}

void Dialog::scheduleVeils()
{
    if (veilsPending)
        return;
    veilsPending = true;
    QTimer::singleShot(0, qApp, &Dialog::refreshVeils);
}

// A modal box blocks every window but itself and its own windows: the shells it blocks are veiled.
void Dialog::refreshVeils()
{
    veilsPending = false;
    QWidget *front = QApplication::activeModalWidget();
    // A modal box on its way out (being deleted) blocks nothing any more: the one before it does.
    if (auto *box = qobject_cast<Dialog *>(front)) {
        const bool standing = std::any_of(modalShells().cbegin(), modalShells().cend(),
                                          [box](const QPointer<Dialog> &m) { return m == box; });
        if (!standing) {
            front = nullptr;
            for (const QPointer<Dialog> &m : qAsConst(modalShells())) {
                if (m && m->isVisible())
                    front = m;
            }
        }
    }
    for (Dialog *shell : qAsConst(allShells())) {
        const bool blocked = front && shell->isWindow() && shell->isVisible() && !isWithin(shell, front);
        shell->setVeiled(blocked);
    }
}

// Edge resizing on this platform goes through startEdgeResize; native messages pass through.
bool Dialog::nativeEvent(const QByteArray &eventType, void *message, long *answer)
{
    return QDialog::nativeEvent(eventType, message, answer);
}
