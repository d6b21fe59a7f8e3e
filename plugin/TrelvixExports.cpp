// What 3ds Max sees of the plug-in file: its entry point, its exports and its string resources.

#include "Trelvix.h"
#include "TrelvixGlobals.h"
#if MAX_RELEASE >= 12000
#include "TrelvixResources.h"
#endif

#include "Win32Host.h"

#define TRELVIX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// String resources (language: Chinese, PRC).
const Win32StringResource kStrings[] = {
    {6, L"Trelvix"},
    {7, L"Trelvix"},
    {8, L"Submit rendering"},
    {9, L"About..."},
    {1800, L"一键渲染..."},
    {1900, L"关于Korvane"},
};

} // namespace

KORVANE_STRING_TABLE(kStrings);
#if MAX_RELEASE >= 12000
KORVANE_DIALOG_TABLE(trelvixDialogTable());
#endif

TRELVIX_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        // Stored at process attach, before the host can call the other exports, so that later code
        // can reach this module's handle.
        moduleInstance() = instance;
        // DllMain does nothing on thread attach or detach, so those calls are switched off.
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

TRELVIX_EXPORT const MCHAR *LibDescription()
{
    return loadResourceText(1101);
}

TRELVIX_EXPORT int LibNumberClasses()
{
    return 1;
}

TRELVIX_EXPORT ClassDesc *LibClassDesc(int index)
{
    // Valid indexes run from 0 to LibNumberClasses() - 1, so only 0 yields a descriptor; a second
    // class would need both functions changed.
    return index == 0 ? trelvixClassDesc() : nullptr;
}

TRELVIX_EXPORT ULONG LibVersion()
{
    // 3ds Max checks this value to decide whether the plug-in was built for a compatible release.
    return VERSION_3DSMAX;
}

TRELVIX_EXPORT int LibInitialize()
{
    // Nonzero reports success; the real set-up waits for Trelvix::Start.
    return TRUE;
}

TRELVIX_EXPORT int LibShutdown()
{
    return TRUE;
}
