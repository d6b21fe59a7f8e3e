#include "Desktop.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QX11Info>

namespace platform {

namespace {
std::function<bool()> g_compositing;
std::function<bool()> g_tray;
} // namespace

bool compositingManagerRunning()
{
    if (g_compositing)
        return g_compositing();
    // Only an X server has a compositing manager to ask; other platforms (offscreen, a
    // Wayland compositor through xcb-less plug-ins) get the plain frame.
    if (!QX11Info::isPlatformX11())
        return false;
    return QX11Info::isCompositingManagerRunning();
}

bool systemTrayAvailable()
{
    if (g_tray)
        return g_tray();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool windowShapesSupported()
{
    // The X server shapes windows; the offscreen platform keeps none and says so at every mask.
    return QX11Info::isPlatformX11();
}

void setCompositingProbe(std::function<bool()> probe)
{
    g_compositing = std::move(probe);
}

void setSystemTrayProbe(std::function<bool()> probe)
{
    g_tray = std::move(probe);
}

} // namespace platform
