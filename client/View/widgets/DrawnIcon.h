#pragma once
// Icons from the drawings in the resources: an SVG drawing is rendered at each size a tray, a menu
// or a title bar asks for (a small tray icon stays sharp instead of being scaled down from a large
// picture); any other picture is loaded as it is.

#include <QIcon>
#include <QString>

namespace DrawnIcon {

// The icon of the picture at `resource` (a file or ":/" path).
QIcon fromResource(const QString &resource);

// Whether the file holds an SVG drawing, whatever its name ends in.
bool isDrawing(const QString &resource);

} // namespace DrawnIcon
