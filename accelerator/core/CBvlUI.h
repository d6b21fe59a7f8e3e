#pragma once
// The binding of the GUI library (BvlUI): loaded at run time from the program folder, told the
// profile paths and its registry key, and called back after every change, which the program then
// applies to the driver and the collector.

#include "BvlApi.h"

#include <QString>

#include <cstdint>

class CBvlUI
{
public:
    static constexpr std::uint32_t kFlagsOn = 4102;       // prioritisation on, default rules only
    static constexpr std::uint32_t kFlagsTeaming = 4390;  // teaming's contribution

    class CDll
    {
    public:
        CDll();
        ~CDll();
        CDll(const CDll &) = delete;
        CDll &operator=(const CDll &) = delete;

        void Load();
        bool EnsureLoaded();
        bool IsLoaded() const { return m_module != nullptr; }
        // The library's configuration in a buffer of its own size (free with std::free).
        BvlConfig *GetConfig();
        void ApplyConfig();
        static void OnConfigChanged(void *context);
        void ApplyOrDefault();
        void SetPrioritization(bool on);
        void Unload();
        void CloseMainWindow();
        // The interface list for the library's home window (teaming's report).
        void UpdateInterface(std::uint32_t count, const tagBVL_INTF_INFO *items);
        // Opens the library's home window (a second start of the program asks for it).
        bool ShowMainWindow(std::uint16_t language);
        bool PreTranslateMessage(const BvlHostMessage *msg);

        // The library file: the program folder + the table name of "BvlUI.dll".
        static QString LibraryPath();
        // Tests: the library file to load instead.
        static void SetLibraryPathForTests(const QString &path);
        static std::int32_t TeamingMode();

    private:
        void Clear();

        CDll *m_self;
        void *m_module = nullptr;
        PFN_BVL_Init m_init = nullptr;
        PFN_BVL_ShowMainWindow m_showMainWindow = nullptr;
        PFN_BVL_CloseMainWindow m_closeMainWindow = nullptr;
        PFN_BVL_GetConfig m_getConfig = nullptr;
        PFN_BVL_UpdateInterface m_updateInterface = nullptr;
        PFN_BVL_QueryAllProfileNames m_queryAllProfileNames = nullptr;
        PFN_BVL_SetPrioritization m_setPrioritization = nullptr;
        PFN_BVL_SetActiveProfile m_setActiveProfile = nullptr;
        PFN_BVL_SetTeaming m_setTeaming = nullptr;
        PFN_BVL_PreTranslateMessage m_preTranslateMessage = nullptr;
    };

    // Computes and writes the engine flag word (prioritization 0 off, 1 on, other: keep the
    // driver's state), sends the content types, tells the collector.
    static void ApplyEngineFlags(std::int32_t prioritization, std::uint32_t teamingBits);
};
