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

    void setTitle(const QString &title);
    QString getTitle() const;
    void hideTitleBar();
    void hideCloseBtn();

    int execDialog();
    void showDialogCenter(bool isModal);
    void showDialogCenterOf(bool isModal, int x, int y, int width, int height);
    void moveDialogToCenter(int screenWidth, int screenHeight, int dialogWidth, int dialogHeight);
    void showInCorner(int lift = 0);

    void setShadow();
    void removeShadow();

    // Boxes side by side. A box the user may answer whatever modal box stands (the farm's
    // questions, a notice that comes while a question waits): while a modal box stands it is a
    // window of that box, so that box does not block it, in front of it; a modal box shown later
    // takes it over the same way, and when that box goes it goes back to its own parent (or on to
    // the modal box still standing).
    void setAnswerableBesideModal(bool on);
    bool isAnswerableBesideModal() const { return answerable; }
    // Where an answerable box goes when the modal box it stands on goes and its own parent is gone
    // (or goes along): the client's main window.
    static void setLastHome(QWidget *window);
    // A window (a job, batch or upload window) that lies beside the boxes and such windows standing
    // over the same window instead of over them, while any stands; alone it is centred as shown.
    void setPlacedBesideBoxes(bool on);
    bool isPlacedBesideBoxes() const { return besideBoxes; }
    // A message box or a question over the owner's window, modal or not. The boxes standing over
    // that window are laid out side by side with it, so that none covers another's buttons.
    void showBoxOver(QWidget *owner, bool isModal);
    // Where boxes of these sizes (in showing order) go over `area`, inside `screen` (an empty
    // screen is no bound): one column centred over the area, or as many columns as they need to
    // fit on the screen, side by side and centred; when they fit in no way, each a step down and
    // right of the one before.
    static QList<QPoint> tile(const QRect &area, const QList<QSize> &sizes, const QRect &screen);
    // How far (down, or up when negative) boxes at `boxes` go so that each of `buttons` is wholly
    // under one box or clear of all, the least move from where they are; 0 when none is needed
    // or none is found inside `screen` (an empty screen is no bound).
    static int clearOfButtons(const QList<QRect> &boxes, const QList<QRect> &buttons, const QRect &screen);
    // The area boxes are kept inside; empty (the default): the owner's screen without its task bar.
    static void setScreenArea(const QRect &area);
    // While a modal box stands that blocks this shell, its page is veiled: nothing of it looks
    // usable. Set once the event loop has seen the modal box come or go.
    bool isVeiled() const;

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *answer) override;

private:
    void build(QWidget *page, const QString &title);
    void showingStep(bool isModal);
    bool startEdgeResize(const QPoint &pos);
    void fitTranslucency();
    // A message box or question: the boxes placed clear of each other.
    bool isBox() const { return form || answerable; }
    // Laid out with the boxes: a box, or a window placed beside them.
    bool isTiled() const { return isBox() || besideBoxes; }
    // The window a box stands over: the first one up its parents (up its home's, for a box the
    // user may answer beside a modal box) that is no box.
    QWidget *ownerWindow() const;
    // The boxes over ownerWindow and this, side by side; those within `leaving` are left out.
    void arrangeBoxesOver(QWidget *ownerWindow, const QWidget *leaving = nullptr);
    // A box over a window placed beside the boxes leaves that window's buttons whole or covered.
    void keepButtonsWhole(QWidget *ownerWindow, const QList<Dialog *> &boxes);
    // Moves this (shown or not) to be a window of host, where it stood.
    void standOn(QWidget *host);
    // The answerable boxes standing on `going` (hidden or about to be deleted) stand on the modal
    // box still in front, or go back to their home, or to the main window.
    static void handOnAnswerables(QWidget *going);
    QWidget *homeBeside(const QWidget *going) const;
    void takeAnswerables();
    void setVeiled(bool on);
    static void scheduleVeils();
    static void refreshVeils();
    friend class AnswerKeeper;

    Ui::Dialog *ui;
    bool showMinBtn = false;
    bool resizable = false;
    bool dragging = false;
    bool deleteOnClose = false;
    QPoint dragOffset;
    Form *form = nullptr;
    int result = -1;
    bool shadowOn = false;
    bool plainFrameOn = false;
    // The shell is translucent where the desktop can show it (not the embedded search panel).
    bool wantsTranslucency = false;
    bool answerable = false;
    bool besideBoxes = false;
    // The parent an answerable box goes back to when the modal box it stands on goes.
    QPointer<QWidget> home;
    QWidget *veil = nullptr;
};
