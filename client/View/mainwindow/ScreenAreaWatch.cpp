/*
 * Publishes the primary screen's full width with its work area's height once at the start, then
 * again on every geometry signal or change of primary screen, for as long as the context object
 * lives.
 */
#include "ScreenAreaWatch.h"

#include "PreviewPicture.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

void publish()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    previewpicture::setScreenArea(QSize(screen->geometry().width(), screen->availableGeometry().height()));
}

void follow(QScreen *screen, QObject *context)
{
    if (!screen)
        return;
    QObject::connect(screen, &QScreen::geometryChanged, context, [] { publish(); });
    QObject::connect(screen, &QScreen::availableGeometryChanged, context, [] { publish(); });
}

} // namespace

void watchScreenArea(QObject *context)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    publish();
    follow(QGuiApplication::primaryScreen(), context);
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, context, [context](QScreen *screen) {
        // Geometry signals belong to one screen object, so a newly primary screen has to be
        // followed as well; follow skips null.
        follow(screen, context);
        publish();
    });
}
