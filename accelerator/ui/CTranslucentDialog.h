#pragma once
// The translucent frame of every dialog of the library but the home window: a frameless window
// with a translucent background that paints its PNG (rounded corners, soft shadow), and on it the
// hosted dialog (CStandardDialog), a transparent child that shows only its controls, title icon
// and title. The caller runs the frame with exec(); the hosted dialog ends it with its result.
// A press on the frame (or on the hosted dialog's background) drags the pair.

#include <QDialog>
#include <QImage>

class CStandardDialog;

class CTranslucentDialog : public QDialog
{
    Q_OBJECT
public:
    // frameTemplateId names the frame; imageId is a picture of the PNG (or bitmap) table.
    CTranslucentDialog(int frameTemplateId, int imageId, const QString &resourceType, QWidget *parent = nullptr);
    ~CTranslucentDialog() override;

    // Creates and places the hosted dialog, then runs the modal loop: the hosted dialog's result.
    int exec() override;
    CStandardDialog *Hosted() const { return m_pHosted; }
    const QImage &FrameImage() const { return m_pImage; }

    // A left press at a global point: the window system moves the frame, or the frame follows
    // the mouse itself until the button is released.
    void BeginDrag(const QPoint &globalPos);
    void DragTo(const QPoint &globalPos);
    void EndDrag();

    // Enter and Escape in the frame itself do nothing: only the hosted dialog ends it.
    void accept() override {}
    void reject() override {}
    // Ends the modal loop with the result (the hosted dialog calls it).
    void EndModal(int result) { QDialog::done(result); }

    bool m_bDragMove = true;
    bool m_bCenter = true;

protected:
    virtual CStandardDialog *createHostedDialog() = 0;
    void loadFrameImage(int imageId, const QString &resourceType);
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    QImage m_pImage;
    CStandardDialog *m_pHosted = nullptr;

private:
    void Create();
    bool m_dragging = false;
    QPoint m_dragOffset;
};
