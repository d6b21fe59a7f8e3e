// The twelve exports of the GUI library. Each is a thin door onto the model: it gets the model,
// calls its operation and lets no exception cross the boundary (an HRESULT export answers the
// failure record's code, E_OUTOFMEMORY for a failed allocation; BVL_IsVisible FALSE; the others
// return).

#include "BvlApi.h"

#include "CHomeDlg.h"
#include "CMainControl.h"
#include "ExportResult.h"

#include <QApplication>
#include <QString>

#include <utility>

namespace {

QString fromHost(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

template <typename F>
BVL_HRESULT guarded(F &&f)
{
    return ResultOfCall(std::forward<F>(f));
}

// Windows need a GUI application object, which only the host makes.
IBvlHomeWindow *makeHomeWindow(CMainControl *model, void *parent, HRESULT *result)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        *result = hresultFromWin32(kErrorCannotFindWndClass);
        return nullptr;
    }
    CHomeDlg *dialog = new (std::nothrow) CHomeDlg(model, parent);
    if (!dialog)
        *result = E_OUTOFMEMORY;
    return dialog;
}

CMainControl *model()
{
    static const bool factorySet = [] {
        CMainControl::setHomeWindowFactory(makeHomeWindow);
        return true;
    }();
    Q_UNUSED(factorySet)
    return CMainControl::instance();
}

} // namespace

extern "C" {

BVL_HRESULT BVL_Init(const char16_t *defaultProfilesPath, const char16_t *userProfilesPath,
                     const char16_t *registrySubKey, BvlHostCallback callback, void *context)
{
    return guarded([&] {
        return model()->init(fromHost(defaultProfilesPath), fromHost(userProfilesPath), fromHost(registrySubKey),
                             callback, context);
    });
}

BVL_HRESULT BVL_ShowMainWindow(void *parentWindow, uint16_t language)
{
    return guarded([&] { return model()->showMainWindow(parentWindow, language); });
}

BVL_BOOL BVL_IsVisible(void)
{
    try {
        return model()->isMainWindowVisible() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void BVL_CloseMainWindow(void)
{
    try {
        model()->closeMainWindow();
    } catch (...) {
    }
}

BVL_HRESULT BVL_GetConfig(BvlConfig *buffer, uint32_t *size)
{
    return guarded([&] { return model()->getConfig(buffer, size); });
}

void BVL_UpdateInterface(uint32_t count, const tagBVL_INTF_INFO *items)
{
    try {
        model()->updateInterface(count, items);
    } catch (...) {
    }
}

BVL_HRESULT BVL_QueryAllProfileNames(BvlProfileNames *buffer, uint32_t *size)
{
    return guarded([&] { return model()->queryAllProfileNames(buffer, size); });
}

BVL_HRESULT BVL_SetPrioritization(BVL_BOOL on)
{
    return guarded([&] { return model()->setPrioritization(on != 0); });
}

BVL_HRESULT BVL_SetActiveProfile(const char16_t *name)
{
    return guarded([&] { return model()->setActiveProfile(fromHost(name), name != nullptr); });
}

BVL_HRESULT BVL_SetTeaming(BVL_BOOL on)
{
    return guarded([&] { return model()->setTeaming(on != 0); });
}

// Qt hands keys to its own windows itself, so there is nothing to pre-translate: the host goes
// on to dispatch every message. It does not create the model.
BVL_BOOL BVL_PreTranslateMessage(const BvlHostMessage *msg)
{
    Q_UNUSED(msg)
    return 0;
}

// Unloading a library that uses Qt is unsafe, so hosts load it with RTLD_NODELETE and there is
// nothing to release.
void BVL_DelayFreeModule(void)
{
}

} // extern "C"
