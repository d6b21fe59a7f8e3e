#pragma once
// The library's numbered pictures: one resource table per type (":/icon/<id>.png",
// ":/png/<id>.png", ":/bitmap/<id>.png"), so one number can exist in two types. Pictures decode
// through Qt. A missing picture raises CQzvException with the system's "resource not found".

#include <QImage>
#include <QPixmap>

class CImageResource
{
public:
    enum Type { Icon, Png, Bitmap };
    // The resource path of an id of a type.
    static QString Path(int id, Type type);
    // Loads the picture into image; raises on failure (function "CImageResource::Load").
    static void Load(QImage *image, int id, Type type);
    // Without raising: the null pixmap when missing.
    static QPixmap Pixmap(int id, Type type);
};
