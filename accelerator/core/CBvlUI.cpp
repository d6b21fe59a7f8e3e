/*
 * Binds the GUI library at run time and carries its settings into the driver and the collector.
 * Load resolves the entry points and registers a callback; the callback, SetPrioritization and
 * ApplyOrDefault then lead to ApplyConfig, which fetches the configuration, reloads the rule
 * tables and writes the engine flags. The rules have to be loaded before the flags, because
 * ApplyEngineFlags takes its flag choice and the content types from CAccMap. Without the library,
 * ApplyOrDefault uses the first profile and keeps the driver's on/off state.
 */
#include "CBvlUI.h"

#include "AccWinCodes.h"
#include "CAccMap.h"
#include "CEngine.h"
#include "CMeta.h"
#include "CProcInfoCollector.h"
#include "CQzvException.h"
#include "ProgramNames.h"

#include <QDebug>
#include <QFile>

#include <cstdlib>
#include <dlfcn.h>

namespace {

QString g_libraryOverride;
// Holds 0, 1 or 2 from the last applied configuration; Unload does not reset it.
std::int32_t g_teamingMode = 0;

std::u16string utf16(const QString &s)
{
    return s.toStdU16String();
}

} // namespace

// m_self is the context the library hands back to OnConfigChanged, so the object must keep its
// address while the library is loaded.
CBvlUI::CDll::CDll() : m_self(this) {}

CBvlUI::CDll::~CDll()
{
    // Teaming was given this pointer in ApplyConfig, so it has to drop it before the object goes
    // away.
    CProcInfoCollector::Instance().Teaming().Forget(this);
    if (m_module) {
        if (m_closeMainWindow)
            m_closeMainWindow();
        Clear();
        ::dlclose(m_module);
        m_module = nullptr;
    }
}

QString CBvlUI::CDll::LibraryPath()
{
    if (!g_libraryOverride.isEmpty())
        return g_libraryOverride;
    return CMeta::ProgramFolder() + QString::fromStdString(platform::hostProgramName("BvlUI.dll"));
}

void CBvlUI::CDll::SetLibraryPathForTests(const QString &path)
{
    g_libraryOverride = path;
}

std::int32_t CBvlUI::CDll::TeamingMode()
{
    return g_teamingMode;
}

void CBvlUI::CDll::Clear()
{
    m_init = nullptr;
    m_showMainWindow = nullptr;
    m_closeMainWindow = nullptr;
    m_getConfig = nullptr;
    m_updateInterface = nullptr;
    m_queryAllProfileNames = nullptr;
    m_setPrioritization = nullptr;
    m_setActiveProfile = nullptr;
    m_setTeaming = nullptr;
    m_preTranslateMessage = nullptr;
}

// Either finishes completely or leaves the object unloaded: m_module is set last, and an exception
// on the way clears the pointers, closes the handle and travels on to the caller.
void CBvlUI::CDll::Load()
{
    if (m_module)
        return;
    // Never unloaded for real: a library that uses Qt cannot be taken out of a running process.
    void *module = ::dlopen(QFile::encodeName(LibraryPath()).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!module)
        QZV_THROW_WIN32(wincode::ERROR_MOD_NOT_FOUND_, "CBvlUI::CDll::Load");
    struct Entry
    {
        const char *name;
        void **slot;
    };
    // Pairs each export name with the address of its member, so one loop can fill them all.
    const Entry entries[] = {
        {"BVL_Init", reinterpret_cast<void **>(&m_init)},
        {"BVL_ShowMainWindow", reinterpret_cast<void **>(&m_showMainWindow)},
        {"BVL_CloseMainWindow", reinterpret_cast<void **>(&m_closeMainWindow)},
        {"BVL_GetConfig", reinterpret_cast<void **>(&m_getConfig)},
        {"BVL_UpdateInterface", reinterpret_cast<void **>(&m_updateInterface)},
        {"BVL_QueryAllProfileNames", reinterpret_cast<void **>(&m_queryAllProfileNames)},
        {"BVL_SetPrioritization", reinterpret_cast<void **>(&m_setPrioritization)},
        {"BVL_SetActiveProfile", reinterpret_cast<void **>(&m_setActiveProfile)},
        {"BVL_SetTeaming", reinterpret_cast<void **>(&m_setTeaming)},
        {"BVL_PreTranslateMessage", reinterpret_cast<void **>(&m_preTranslateMessage)},
    };
    try {
        for (const Entry &e : entries) {
            *e.slot = ::dlsym(module, e.name);
            // One missing export fails the whole load, so once m_module is set every pointer in
            // the table is set too.
            if (!*e.slot)
                QZV_THROW_WIN32(wincode::ERROR_PROC_NOT_FOUND_, "CBvlUI::CDll::Load");
        }
        // The three strings are named variables so that their c_str() pointers stay valid during
        // m_init; they end with this block.
        const std::u16string defaults = utf16(CMeta::DefaultProfilesPath());
        const std::u16string user = utf16(CMeta::UserProfilesPath());
        const std::u16string key = utf16(CMeta::SettingsKey() + QStringLiteral("\\BVL"));
        // The entry points are resolved before this call, so a callback made from inside BVL_Init
        // already finds m_getConfig. Only negative results are failures.
        const BVL_HRESULT hr = m_init(defaults.c_str(), user.c_str(), key.c_str(), &CDll::OnConfigChanged, m_self);
        if (hr < 0)
            QZV_THROW(hr, "CBvlUI::CDll::Load");
    } catch (...) {
        Clear();
        ::dlclose(module);
        throw;
    }
    m_module = module;
}

// A failure is not remembered: the next call tries to load again. Exceptions other than
// CQzvException pass through.
bool CBvlUI::CDll::EnsureLoaded()
{
    if (m_module)
        return true;
    try {
        Load();
        return true;
    } catch (const CQzvException &e) {
        qInfo("accelerator: the GUI library is not loaded (0x%08x)", unsigned(e.Code()));
        return false;
    }
}

BvlConfig *CBvlUI::CDll::GetConfig()
{
    std::uint32_t size = 0;
    // The call without a buffer only asks for the size needed.
    BVL_HRESULT hr = m_getConfig(nullptr, &size);
    if (hr < 0)
        QZV_THROW(hr, "CBvlUI::CDll::GetConfig");
    BvlConfig *buffer = nullptr;
    // The library answers a small buffer with E_OUTOFMEMORY or more data; both ask again, bounded.
    for (int attempt = 0; attempt < 8; ++attempt) {
        size = std::max<std::uint32_t>(size, BVL_CONFIG_HEADER_SIZE);
        auto *grown = static_cast<BvlConfig *>(std::realloc(buffer, size));
        // When realloc fails, the old block still exists and has to be freed here.
        if (!grown) {
            std::free(buffer);
            QZV_THROW(wincode::E_OUTOFMEMORY_, "CBvlUI::CDll::GetConfig");
        }
        buffer = grown;
        std::uint32_t given = size;
        hr = m_getConfig(buffer, &given);
        if (hr >= 0)
            return buffer;
        if (hr != wincode::HR_MORE_DATA && hr != wincode::E_OUTOFMEMORY_) {
            std::free(buffer);
            QZV_THROW(hr, "CBvlUI::CDll::GetConfig");
        }
        // Takes the size the library reports if it is larger, and otherwise doubles: 100 bytes
        // with no larger answer become 200. After eight attempts the loop gives up with an
        // out-of-memory error.
        size = given > size ? given : size * 2;
    }
    std::free(buffer);
    QZV_THROW(wincode::E_OUTOFMEMORY_, "CBvlUI::CDll::GetConfig");
}

void CBvlUI::ApplyEngineFlags(std::int32_t prioritization, std::uint32_t teamingBits)
{
    CEngine engine;
    engine.Open(CEngine::OPEN_READ | CEngine::OPEN_WRITE);
    const std::uint32_t idle = CEngine::IdleFlags();
    const std::uint32_t on = CAccMap::HasNonDefault() ? CMeta::kAccFlags : kFlagsOn;
    std::uint32_t flags;
    if (prioritization == 0)
        flags = idle;
    else if (prioritization == 1)
        flags = on;
    else
        flags = (engine.GetFlags() & 4u) ? on : idle;
    // Teaming replaces the idle word instead of being added to it: with idle 16 and kFlagsTeaming
    // the result is 4390, not 4406. With prioritisation on, the bits are merged.
    if (teamingBits)
        flags = flags == idle ? teamingBits : (flags | teamingBits);
    engine.SetFlags(flags);
    // An idle engine gets an empty content-type list, so the types of an earlier profile do not
    // remain in the driver.
    engine.ConfigContentTypeProfiles(flags == idle ? nullptr : &CAccMap::ContentTypes());
    // Comes last, so the collector does not hear of flags that the driver calls above failed to
    // take.
    CProcInfoCollector::Instance().SetEngineFlags(flags, false);
}

void CBvlUI::CDll::ApplyConfig()
{
    // Bit 2 of the access word stands for the write grant, without which the driver cannot be
    // configured.
    if (!(CEngine::GetAccess() & 2u))
        return;
    // The buffer belongs to this function from here on, which is why both the normal path and the
    // catch block free it.
    BvlConfig *config = GetConfig();
    try {
        const QString profile = QString::fromUtf16(config->currentProfile ? config->currentProfile : u"");
        CAccMap::LoadProfileRules(profile, true);
        ApplyEngineFlags(config->prioritizationOn ? 1 : 0, config->teamingOn ? kFlagsTeaming : 0);
        g_teamingMode = (config->teamingProfile == 1 || config->teamingProfile == 2) ? config->teamingProfile : 0;
        if (config->teamingOn)
            CProcInfoCollector::Instance().Teaming().Start(this);
        else
            CProcInfoCollector::Instance().Teaming().Stop();
    } catch (...) {
        std::free(config);
        throw;
    }
    std::free(config);
}

void CBvlUI::CDll::OnConfigChanged(void *context)
{
    if (!context)
        return;
    try {
        // This runs inside a call from the library, so a std::exception ends here instead of
        // unwinding through the library's frames.
        static_cast<CDll *>(context)->ApplyConfig();
    } catch (const std::exception &) {
    }
}

void CBvlUI::CDll::ApplyOrDefault()
{
    try {
        if (EnsureLoaded()) {
            // If this raises, control goes to the catch below; the default profile is used only
            // when the library could not be loaded.
            ApplyConfig();
            return;
        }
        if (!(CEngine::GetAccess() & 2u))
            return;
        CAccMap::LoadProfileRules(QString(), false);
        ApplyEngineFlags(2, 0); // keep the driver's on/off state
    } catch (const std::exception &) {
    }
}

void CBvlUI::CDll::SetPrioritization(bool on)
{
    if (!(CEngine::GetAccess() & 2u))
        return;
    if (!EnsureLoaded())
        return;
    // The library stores the new setting first, and ApplyConfig then reads it back from there
    // together with the rest.
    m_setPrioritization(on ? 1 : 0);
    try {
        ApplyConfig();
    } catch (const std::exception &) {
    }
}

void CBvlUI::CDll::CloseMainWindow()
{
    // Does nothing when the library is not loaded; closing a window is no reason to load it.
    if (m_module && m_closeMainWindow)
        m_closeMainWindow();
}

bool CBvlUI::CDll::PreTranslateMessage(const BvlHostMessage *msg)
{
    return m_module && m_preTranslateMessage && m_preTranslateMessage(msg) != 0;
}

void CBvlUI::CDll::UpdateInterface(std::uint32_t count, const tagBVL_INTF_INFO *items)
{
    if (m_module && m_updateInterface)
        m_updateInterface(count, items);
}

bool CBvlUI::CDll::ShowMainWindow(std::uint16_t language)
{
    // Unlike the calls above, this one loads the library when needed.
    if (!EnsureLoaded() || !m_showMainWindow)
        return false;
    return m_showMainWindow(nullptr, language) >= 0;
}

// Stops teaming even when no library is loaded. Because of RTLD_NODELETE the library's code and
// static data stay in memory, so a later Load runs BVL_Init again on the state left behind.
void CBvlUI::CDll::Unload()
{
    CProcInfoCollector::Instance().Teaming().Stop();
    if (!m_module)
        return;
    if (m_closeMainWindow)
        m_closeMainWindow();
    Clear();
    ::dlclose(m_module);
    m_module = nullptr;
}
