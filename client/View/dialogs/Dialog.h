#pragma once
// The one window shell of the client: a frameless window of its own drawing with a title bar
// (icon area, title, minimise, maximise/restore, close) above a body holding one page widget, a soft
// drop shadow in a 15-pixel margin, dragging by the title bar and optional edge resizing.
// The shadow needs a compositing manager: without one the margin would show black, so the shell
// draws a plain one-pixel frame instead and is opaque.
//
//   hidden --show*/execDialog--> shown (shadow or plain frame) --hide/close--> hidden (margins off)
//
// execDialog returns the index of the message page's button that ended it, the page's default
// result when the title-bar close button ended it, -1 for a page that is not a message page.
//
// Keys: the title bar's buttons take none by themselves (no focus, not pressed by Return). As a
// shell opens for the user (shown modal, activated, or run), the keys go to the page's first field in
// focus order that shows what is typed (a text or number box); a page without one leaves them with
// the shell, where Return and Space answer a message box as its close button does and press nothing
// on any other page.

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>

class Form;
class QWidget;

namespace Ui {
class Dialog;
}

class Dialog : public QDialog
{
    Q_OBJECT
public:
    // Around any page widget.
    Dialog(QWidget *page, const QString &title, bool showMinBtn, bool resizable, bool deleteOnClose,
           QWidget *parent = nullptr);
    // Around a message page, every flag off.
    Dialog(Form *messagePage, const QString &title, QWidget *parent = nullptr);
    ~Dialog() override;

    // Hiding with the keys gives them back (to the modal box still in front, else to the owner,
    // else to the window that had them before the press or opening that asked them for this shell).
    void setVisible(bool visible) override;
    // A press reached this shell: it takes the keys.
    void takeKeysOnPress();
    // The window of the client that had the keys when a press or an opening last asked them for
    // this shell.
    QWidget *keysBeforeAsked() const { return keysBeforeAsking; }

    void setTitle(const QString &title);
    QString getTitle() const;
    void hideTitleBar();
    void hideCloseBtn();

    int execDialog();
    void showDialogCenter(bool isModal);
    void showDialogCenterOf(bool isModal, int x, int y, int width, int height);
    void moveDialogToCenter(int screenWidth, int screenHeight, int dialogWidth, int dialogHeight);
    // The corner notice: raised without taking the keys, in the lowest place of the work area's
    // bottom-right corner that no corner notice standing takes, or, where none is free, once one
    // frees (CornerNotices). Those standing never move.
    void showInCorner();
    // The corner's own step: the notice stands at `place` (whole in the work area) and slides in
    // within it.
    void showAtCornerPlace(const QRect &place);
    // A tray balloon's stand-in (it goes by itself): it waits before the other corner notices.
    void setBalloonStandIn(bool on) { balloonStandIn = on; }
    bool isBalloonStandIn() const { return balloonStandIn; }

    void setShadow();
    void removeShadow();

    // Boxes side by side (placed by StandingBoxes). A box the user may answer whatever modal box
    // stands (the farm's questions, a notice that comes while a question waits): while a modal box
    // stands it is a window of that box, so that box does not block it, in front of it; a modal box
    // shown later takes it over the same way, and when that box goes it goes back to its own parent
    // (or on to the modal box still standing), where it stood.
    void setAnswerableBesideModal(bool on);
    bool isAnswerableBesideModal() const { return answerable; }
    // A window (a job, batch or upload window) that lies beside the boxes and such windows standing,
    // instead of under or over them; with none standing it is centred as shown.
    void setPlacedBesideBoxes(bool on) { besideBoxes = on; }
    bool isPlacedBesideBoxes() const { return besideBoxes; }
    // A message box or a question over the owner's window, modal or not: centred over it, or at the
    // free place nearest to that beside the boxes standing there, none of which moves. A modal box
    // takes the keys as it shows; one that is not is raised and leaves them where the user types.
    void showBoxOver(QWidget *owner, bool isModal);
    // A message box, or a question the user may answer beside a modal box.
    bool isBox() const { return form || answerable; }
    // A message box that asks: two or more answers on its page.
    bool isQuestion() const;
    // The page's buttons that show, on the screen.
    QList<QRect> pageButtons() const;
    // While a modal box stands that blocks this shell, its page is veiled: nothing of it looks
    // usable. Set once the event loop has seen the modal box come or go.
    bool isVeiled() const;
    void setVeiled(bool on);

    int getResult() const { return result; }
    bool isDragging() const { return dragging; }
    bool isShadowOn() const { return shadowOn; }
    bool isPlainFrameOn() const { return plainFrameOn; }

    // Which edge or corner a point (relative to the frame, w x h) grabs for resizing, as the
    // Windows hit-test codes: 10 left, 11 right, 12 top, 13 top-left, 14 top-right, 15 bottom,
    // 16 bottom-left, 17 bottom-right; 0 for none.
    static int hitTest(int x, int y, int w, int h);
    // The edges a hit-test code grabs (none for 0).
    static Qt::Edges edgesOf(int hit);

public slots:
    void slotShowDialogCenter(bool isModal);
    void slotMoveDialogToCenter(int screenWidth, int screenHeight, int dialogWidth, int dialogHeight);
    void slotTimeout();
    void on_minimizeBtn_clicked();
    void on_normalBtn_clicked();
    void on_closeBtn_clicked();

signals:
    // The shell ended (a page button, the close button or a system close), with its result; a
    // box shown without waiting carries out its answer here.
    void signalEnded(int result);
    // Shown in its place in the corner (after its wait, if it waited).
    void signalShownInCorner();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *answer) override;

private:
    void build(QWidget *page, const QString &title);
    void showingStep(bool isModal);
    void showKeepingKeys();
    void giveKeysAtOpening();
    void askForKeys();
    void awaitNextActivation();
    bool startEdgeResize(const QPoint &pos);
    void fitTranslucency();
    void slideDown(int below);

    Ui::Dialog *ui;
    bool showMinBtn = false;
    bool resizable = false;
    bool dragging = false;
    bool deleteOnClose = false;
    QPoint dragOffset;
    Form *form = nullptr;
    QPointer<QWidget> hosted;
    int result = -1;
    bool shadowOn = false;
    bool plainFrameOn = false;
    // The shell is translucent where the desktop can show it (not the embedded search panel).
    bool wantsTranslucency = false;
    bool answerable = false;
    bool besideBoxes = false;
    // The showing under way is the user's opening of the shell (it takes the keys): its page's
    // first field gets them. Taken by that showing.
    bool keysAtOpening = false;
    QWidget *veil = nullptr;
    bool balloonStandIn = false;
    // Where the keys went as this box last hid (it had them): the window it stood over, or the
    // modal box still in front.
    QPointer<QWidget> keysHandedTo;
    // Until the next change of the active window: the window the keys go back to should the
    // platform activate this box as it shows (raised by the program), and whether a press or the
    // user's opening asked for the keys whose activation has not come yet.
    QMetaObject::Connection nextActivation;
    QPointer<QWidget> keysBackOnActivation;
    // The platform's activation of this box as it showed was undone: the keys went back there.
    QPointer<QWidget> keysGivenBack;
    bool keysAsked = false;
    QPointer<QWidget> keysBeforeAsking;
};
