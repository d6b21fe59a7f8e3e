/*
 * Turns a picture number and type into a resource path and loads the picture from it. Path
 * registers the resources first, so Load and Pixmap can be called in any order.
 */
#include "winImage.h"

#include "AccWinCodes.h"
#include "CQzvException.h"

#include <QFile>

namespace {
constexpr std::int32_t kInvalidData = static_cast<std::int32_t>(0x8007000Du);
} // namespace

// The pictures live in a static library: registered once, before the first look-up.
static void registerPictures()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(BvlIcons);
        Q_INIT_RESOURCE(BvlPng);
        return true;
    }();
    Q_UNUSED(done)
}

QString CImageResource::Path(int id, Type type)
{
    registerPictures();
    // Indexed by Type, so the order must match the enum.
    static const char *const folders[] = {":/icon/", ":/png/", ":/bitmap/"};
    return QLatin1String(folders[type]) + QString::number(id) + QStringLiteral(".png");
}

void CImageResource::Load(QImage *image, int id, Type type)
{
    const QString path = Path(id, type);
    if (!QFile::exists(path))
        QZV_THROW_WIN32(wincode::ERROR_RESOURCE_NAME_NOT_FOUND_, "CImageResource::Load");
    // Decoded into a local first: if the data is bad, the caller's image keeps its old content.
    QImage loaded(path);
    if (loaded.isNull())
        QZV_THROW(kInvalidData, "CImageResource::Load");
    *image = loaded;
}

QPixmap CImageResource::Pixmap(int id, Type type)
{
    return QPixmap(Path(id, type));
}
