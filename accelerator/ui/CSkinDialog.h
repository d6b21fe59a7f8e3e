#pragma once
// The skinned dialog base of the home window: no system frame; the caption band, title, caption
// buttons, body and a one-pixel frame painted from the library's pictures into a pixmap that is
// rebuilt only when the size changes; corners cut by a mask once the window is taller than 50;
// dragged by its background.

#include "winDC.h"
#include "winWidget.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPolygon>

class CSkinDialog : public QDialog
{
    Q_OBJECT
public:
    enum Style { SKIN_CLOSE = 1, SKIN_MINIMIZE = 2, SKIN_HELP = 4, SKIN_ALT_ICONS = 8, SKIN_ICON = 16 };
    enum Command { ID_CLOSE = 2, ID_MINIMIZE = 46023, ID_HELP = 57670 };

    // templateId names the window (its object name); parent may be null.
    CSkinDialog(int templateId, int style, int captionKind, QWidget *parent = nullptr);
    ~CSkinDialog() override;

    // Caption buttons, title font, caption pictures. The derived window calls it in its set-up,
    // once its size is set.
    void OnInitDialog();
    // The previous caption icon; a null pixmap and no change without SKIN_ICON.
    QPixmap SetCaptionIcon(int iconId);

    int CaptionButtonCount() const { return m_nCaptionButtons; }
    CImageButton *CaptionButton(int command) const;
    // The window region for a height (empty: the window keeps the one it has).
    static QPolygon RegionFor(int w, int h);
    bool HasRegion() const { return m_bHasRegion; }
    // Renders done so far (the skin is rendered once per size).
    int RenderCount() const { return m_renders; }
    QRect TitleRect() const;
    QList<QRect> SeparatorRects() const;

protected:
    // Paints the skin (from the pixmap cache) into p.
    void PaintSkin(class QPainter &p);
    void paintEvent(QPaintEvent *event) override; // WM_ERASEBKGND
    void resizeEvent(QResizeEvent *event) override; // WM_NCCALCSIZE: the region
    void mousePressEvent(QMouseEvent *event) override; // HTCAPTION everywhere
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    virtual void OnCommand(int command);
    virtual void OnHelp() {}
    void OnMinimize();

    int m_nStyle;
    QPixmap m_hCaptionIcon;
    QFont m_fontTitle;
    CImageButton *m_pCaptionButtons[3] = {};
    QImage m_imgCaption;
    QImage m_imgSeparator;
    CMemoryDC m_memDC;
    int m_nCaptionKind;
    int m_nCaptionButtons = 0;

private:
    void Render();

    bool m_bHasRegion = false;
    int m_renders = 0;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
