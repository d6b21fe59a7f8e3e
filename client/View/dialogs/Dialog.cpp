#include "Dialog.h"

#include "ButtonSlots.h"
#include "CornerNotices.h"
#include "CustomShadowEffect.h"
#include "Desktop.h"
#include "Form.h"
#include "StandingBoxes.h"
#include "ui_Dialog.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegion>
#include <QPushButton>
#include <QTextEdit>
#include <QVariantAnimation>
#include <QWindow>

namespace {
const int shadowMargin = 15;
const int plainFrameWidth = 1;
// The title bar's colour: the frame continues it around the body.
const QColor plainFrameColour(89, 101, 116);
const Qt::WindowFlags modalFlags = Qt::Dialog | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint;
const Qt::WindowFlags cornerFlags =
    Qt::Tool | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

// A field that shows what the user types: a text box, a number box, a choice one may type into. Not a
// fixed choice: typed letters would pick one of its items unseen (a batch by its digits).
bool isInputField(const QWidget *w)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return !spin->isReadOnly();
    const auto *choice = qobject_cast<const QComboBox *>(w);
    return choice && choice->isEditable();
}

// The shell whose window this is, if any.
Dialog *shellOfWindow(const QWindow *window)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window)
            return qobject_cast<Dialog *>(top);
    }
    return nullptr;
}

// What a veiled page shows through.
const QColor veilColour(255, 255, 255, 150);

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
    // Deleted while shown, or with its parent: what the user may still answer stays.
    StandingBoxes::gone(this);
    CornerNotices::left(this);
    if (form)
        form->deleteLater();
    delete ui;
}

void Dialog::build(QWidget *page, const QString &title)
{
    StandingBoxes::made(this);
    ui->setupUi(this);
    connectButtons(this, {
        {ui->minimizeBtn, &Dialog::on_minimizeBtn_clicked},
        {ui->normalBtn, &Dialog::on_normalBtn_clicked},
        {ui->closeBtn, &Dialog::on_closeBtn_clicked},
    });
    setWindowFlags(Qt::FramelessWindowHint);
    hosted = page;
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
    keysAtOpening = false;
    wantsTranslucency = true;
    fitTranslucency();
    setWindowFlags(modalFlags);
    show();
    hide();
    setShadow();
    // Over the parent's window, beside the boxes standing there.
    if (parentWidget())
        StandingBoxes::placeOverItsWindow(this);
    keysAtOpening = true;
    exec();
    return result;
}

void Dialog::showingStep(bool isModal)
{
    keysAtOpening = true;
    if (isModal) {
        setAttribute(Qt::WA_ShowWithoutActivating, false);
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

// A box the program raises by itself (not modal): shown and raised, and the keys stay where the
// user types, in a window of the client or of another program; a click gives them to the box. A
// platform that activates the windows it shows does so after show() (the offscreen one, a window
// manager): at the box's own activation the keys go back to the window that had them. Any other
// activation first ends the wait: the user went elsewhere (the client may not know it yet within
// the window system's delay, so nothing is activated before the box itself is); not that of
// another box shown with it, nor the keys' coming back to where they were.
void Dialog::showKeepingKeys()
{
    QWidget *keys = QApplication::activeWindow();
    keysGivenBack = nullptr;
    keysAtOpening = false;
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (keys && keys != this && keys->isVisible()) {
        keysBackOnActivation = keys;
        keysAsked = false;
        awaitNextActivation();
    }
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
}

// Watches for the next change of the active window, once.
void Dialog::awaitNextActivation()
{
    if (nextActivation)
        return;
    nextActivation = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
        // Boxes raised together: another one activated by the platform as it showed gives the keys
        // back itself, to the window they are to go back to. The user went nowhere: this box goes on
        // waiting for its own activation.
        if (focus && focus != windowHandle()) {
            const Dialog *other = shellOfWindow(focus);
            if (other && !other->keysAsked && (other->keysBackOnActivation || other->keysGivenBack))
                return;
            if (keysBackOnActivation && focus == keysBackOnActivation->windowHandle())
                return;
        }
        disconnect(nextActivation);
        nextActivation = {};
        const QPointer<QWidget> back = keysBackOnActivation;
        keysBackOnActivation = nullptr;
        keysAsked = false;
        if (focus && focus == windowHandle() && back && back->isVisible()) {
            keysGivenBack = back;
            back->activateWindow();
        }
    });
}

// The user's press: nothing hands the keys on from this shell's activation. Where they were is
// kept, for when the shell goes (a corner notice closed by a click stands over no window), and
// until the activation comes (later than the press, on X after the release that may close the
// shell) the shell counts as having them.
void Dialog::takeKeysOnPress()
{
    keysBackOnActivation = nullptr;
    if (isActiveWindow())
        return;
    askForKeys();
    activateWindow();
}

// The keys are on their way to this shell (a press, or the user's opening of it): until the
// window system's answer, the shell counts as having them, so that one that goes before the
// answer comes (answered at once, closed by the program) gives them back rather than leave them
// with no window.
void Dialog::askForKeys()
{
    keysGivenBack = nullptr;
    keysBeforeAsking = QApplication::activeWindow();
    keysAsked = true;
    awaitNextActivation();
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
        StandingBoxes::placeOverItsWindow(this);
}

void Dialog::moveDialogToCenter(int screenWidth, int screenHeight, int dialogWidth, int dialogHeight)
{
    setGeometry((screenWidth - dialogWidth) / 2, (screenHeight - dialogHeight) / 2, dialogWidth, dialogHeight);
    setShadow();
}

void Dialog::showInCorner()
{
    adjustSize();
    setWindowFlags(cornerFlags);
    CornerNotices::arrive(this);
}

void Dialog::showAtCornerPlace(const QRect &place)
{
    setGeometry(place);
    showKeepingKeys();
    // The slide runs inside the notice's own place: its page rises from the place's foot, and only
    // the part risen shows, so it never lies over the notice below. Shown again, it slides anew.
    delete findChild<QVariantAnimation *>(QStringLiteral("cornerSlide"), Qt::FindDirectChildrenOnly);
    auto *slide = new QVariantAnimation(this);
    slide->setObjectName(QStringLiteral("cornerSlide"));
    slide->setDuration(200);
    slide->setEasingCurve(QEasingCurve::OutSine);
    slide->setStartValue(height());
    slide->setEndValue(0);
    connect(slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &below) { slideDown(below.toInt()); });
    connect(slide, &QAbstractAnimation::finished, this, [this] { slideDown(0); });
    slideDown(height());
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    emit signalShownInCorner();
}

// The page `below` pixels under its place's top, cut at the place's foot (one row at least shows:
// an empty mask would be no mask).
void Dialog::slideDown(int below)
{
    const int shown = qBound(1, height() - below, height());
    if (shown >= height()) {
        if (platform::windowShapesSupported())
            clearMask();
        ui->m_widgetMain->move(0, 0);
        return;
    }
    if (platform::windowShapesSupported())
        setMask(QRegion(0, height() - shown, width(), shown));
    ui->m_widgetMain->move(0, height() - shown);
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
    // The hidden box asked for the keys above: they go where the hiding gave them.
    if (keysHandedTo && keysHandedTo->isVisible())
        keysHandedTo->activateWindow();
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
    // The keys go back as the shell hides, and only from a shell that had them (setVisible): a box
    // the program closes leaves them where the user types. A window the user hid (to the tray)
    // stays hidden.
    result = form ? form->getResult() : -1;
    event->accept();
    // Closed while it waits for a place in the corner: it never comes (one standing leaves its
    // place as it hides).
    if (CornerNotices::isWaiting(this))
        CornerNotices::left(this);
    emit signalEnded(result);
}

// Escape is the framework's reject(), which ends the shell without its page's answer: a box whose ✕
// is hidden is answered only by its page's buttons, so there Escape does nothing.
// Return and Space that reach the shell press no button the user did not go to: a message box
// holding the keys itself answers them as its ✕ does (what they did when the ✕ took the keys); a
// Return no field took presses nothing (the framework would press the page's first button).
void Dialog::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel) && ui->closeBtn->isHidden()) {
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if ((enter || event->key() == Qt::Key_Space) && qobject_cast<Form *>(hosted) && QApplication::focusWidget() == this
        && ui->closeBtn->isVisibleTo(this)) {
        event->accept();
        on_closeBtn_clicked();
        return;
    }
    if (enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Dialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    StandingBoxes::shown(this);
}

void Dialog::hideEvent(QHideEvent *event)
{
    if (shadowOn || plainFrameOn)
        removeShadow();
    QDialog::hideEvent(event);
    StandingBoxes::hidden(this);
}

// Every way a box ends passes here (its buttons hide or close it, ✕, Return, Escape): one that had
// the keys gives them back, also one a press asked them for that the platform has not activated
// yet. The framework lets go of the active window as it hides, so whether this box had them is
// read before.
void Dialog::setVisible(bool visible)
{
    const bool hiding = !visible && isVisible();
    const bool opening = visible && !isVisible();
    const bool hadKeys = hiding && (QApplication::activeWindow() == this || keysAsked);
    QDialog::setVisible(visible);
    if (hiding) {
        keysBackOnActivation = nullptr;
        keysGivenBack = nullptr;
        keysAsked = false;
        keysHandedTo = hadKeys ? StandingBoxes::keysBack(this) : nullptr;
        // Its place in the corner is free for the next notice waiting.
        CornerNotices::left(this);
    }
    if (opening && keysAtOpening && isWindow()) {
        keysAtOpening = false;
        giveKeysAtOpening();
        keysBackOnActivation = nullptr;
        if (!isActiveWindow())
            askForKeys();
    }
}

// Each opening starts where typing goes, not where the last use left the focus (a button pressed
// then). Only within this shell: the window system gives the shell the keys, or not, as before.
void Dialog::giveKeysAtOpening()
{
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (w->window() == this && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)
            && isInputField(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    setFocus(Qt::OtherFocusReason);
}

// ---- boxes side by side -----------------------------------------------------------------------

void Dialog::setAnswerableBesideModal(bool on)
{
    answerable = on;
    if (on)
        StandingBoxes::keepHome(this);
}

void Dialog::showBoxOver(QWidget *owner, bool isModal)
{
    // Shown while a modal box stands: a window of that box, or the box would block it.
    if (answerable)
        StandingBoxes::standInFrontOfModal(this);
    if (!isModal && !(windowFlags() & Qt::Window))
        setWindowFlags(modalFlags);   // a window of its own, not a part of its parent
    if (isModal)
        showingStep(true);
    else
        showKeepingKeys();
    setShadow();
    StandingBoxes::place(this, owner ? owner->window() : nullptr);
    raise();
}

bool Dialog::isQuestion() const
{
    return form && form->answerCount() > 1;
}

QList<QRect> Dialog::pageButtons() const
{
    QList<QRect> buttons;
    for (const QPushButton *button : ui->bodyWidget->findChildren<QPushButton *>()) {
        // Not those of the boxes standing on the page: they are windows of their own.
        if (button->window() == this && button->isVisibleTo(this))
            buttons << QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    }
    return buttons;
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

// Edge resizing on this platform goes through startEdgeResize; native messages pass through.
bool Dialog::nativeEvent(const QByteArray &eventType, void *message, long *answer)
{
    return QDialog::nativeEvent(eventType, message, answer);
}
