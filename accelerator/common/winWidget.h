#pragma once
// CImageButton: the owner-drawn button of every window of the library. State images (normal,
// hover, pressed, disabled; fewer images: the last serves the rest), an optional solid or rounded
// background, an optional frame, its text and a focus cue that a mouse press suppresses.
// Colours #FF00FF mean "none" (a transparent background shows the parent through).

#include "winImage.h"

#include <QAbstractButton>
#include <QColor>
#include <QVector>

class CImageButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum State { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };
    static const QColor kNone; // #FF00FF

    // A button of its own (the caption buttons): text, parent and the control id it carries.
    CImageButton(const QString &text, QWidget *parent, int id);
    // A button placed by a window's layout: call Init after the window set its place.
    explicit CImageButton(QWidget *parent = nullptr, int id = 0);

    void Init();
    void SetRect(const QRect &rect);
    void SetSize(const QSize &size);
    void SetSizeCentered(const QSize &size);
    bool SetImagePos(int x, int y);
    // Raise CQzvException when the picture is missing.
    void AddIcon(int id);
    void AddBitmap(int id);
    int ImageCount() const { return m_images.size(); }
    void SetImageCount(int count) { m_images.resize(qBound(0, count, m_images.size())); update(); }

    int Id() const { return m_id; }
    // What a paint would draw now (tests, and the paint itself).
    State DrawState() const;
    int ImageIndex(State state) const;
    QRect TextRect(State state) const;
    bool FocusCueShown() const { return m_bTabStop && m_bFocused && !m_bNoFocusCue; }
    bool Hovered() const { return m_bHover; }

    QColor m_crBorder = kNone;
    QColor m_crBack = kNone;
    QColor m_crBackPressed = kNone;
    QColor m_crText = QColor(0x12, 0x00, 0x00);
    QColor m_crBackDisabled = kNone;
    QSize m_sizeImage{0, 0};
    QPoint m_ptImage{0, 0};
    bool m_bTabStop = false;
    bool m_bFocused = false;
    bool m_bNoFocusCue = false;
    bool m_bHover = false;
    bool m_bKeepSize = false;
    bool m_bCustomText = false;
    bool m_bRounded = false;
    bool m_bUseImages = true;
    QPoint m_ptText{0, 0};

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override; // DrawItem
    void enterEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void DrawItem(class QPainter &p);
    void SetHover(bool on);

    int m_id = 0;
    QVector<QPixmap> m_images;
};
