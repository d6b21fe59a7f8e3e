#pragma once
// The picture of a frame preview, for the online and the project preview alike: the reply's bytes
// become an image at the size the window shows (the pixmap is made on the GUI thread), checked
// for its size before anything is decoded; and the dialog size that fits it on the screen area.

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace previewpicture {

// Larger pictures are refused before they are decoded.
constexpr int kMaxSide = 8192;
// What the dialog adds around the picture.
constexpr int kMarginWidth = 100;
constexpr int kMarginHeight = 180;

// The image of the bytes; a null image for no bytes, bytes that are no picture, a picture whose
// size is unknown before decoding, or one wider or higher than kMaxSide. With an area the reader
// decodes straight to shownSize (a large picture never lives at its full size); original, when
// given, receives the size the picture has.
QImage decode(const QByteArray &bytes, const QSize &area = QSize(), QSize *original = nullptr);

// The picture plus the margins, at most the area (an empty area sets no bound).
QSize dialogSize(const QSize &picture, const QSize &area);

// The size the window shows a picture at: the picture itself when it fits in its dialog less the
// margins, else scaled down to fit, keeping its proportions.
QSize shownSize(const QSize &picture, const QSize &area);

// The primary screen's width and the height of its work area. The GUI thread keeps it current;
// any thread may read it (the controllers never ask the screen themselves).
void setScreenArea(const QSize &area);
QSize screenArea();

} // namespace previewpicture
