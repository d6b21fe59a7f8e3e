#pragma once
// The hosted dialog of a translucent frame: a transparent child of the frame that paints only
// its title icon and title over the frame's picture (the colour key of the system's layered
// windows is simply no background here). It ends the frame with its result and then goes.

#include <QFont>
#include <QPixmap>
#include <QWidget>

class CTranslucentDialog;

class CStandardDialog : public QWidget
{
    Q_OBJECT
public:
    enum Flags { STD_TITLE_ICON = 0x10 };
    enum Result { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

    // templateId names the dialog; templateSize is its size; the colour key is kept for the
    // controls that use it as their background.
    CStandardDialog(int templateId, const QSize &templateSize, const QColor &colorKey, quint32 flags,
                    CTranslucentDialog *frame);
    ~CStandardDialog() override;

    // Creates the controls (OnInitDialog) and shows the dialog on its frame.
    void createAndShow();
    // Ends the frame's modal loop with the result and removes this dialog.
    void endDialogWith(int result);
    QPixmap loadTitleIcon(int iconId);

    virtual void OnOK() { endDialogWith(IDOK); }
    virtual void OnCancel() { endDialogWith(IDCANCEL); }

    CTranslucentDialog *Frame() const { return m_frame; }
    QRect TitleRect() const;
    QColor ColorKey() const { return m_crColorKey; }

protected:
    virtual void OnInitDialog();
    // The look of the input and message dialogs' buttons: green, rounded, white text, no images.
    static void PrepareButton(class CImageButton *button, const QFont &font);
    void PaintTitle(class QPainter &p);
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    QFont m_fontTitle;
    quint32 m_nFlags;
    QPixmap m_hTitleIcon;
    QColor m_crColorKey;
    bool m_bDragParent = true;

private:
    CTranslucentDialog *m_frame;
    bool m_ended = false;
};
