/*
 * Loads the settings from the registry store and the profiles from two files, lets the policy
 * override them, and serves the result to the host and the windows. init fills the lists and keeps
 * the callback, so the profile calls depend on it; readPolicy can run again by itself. The setters
 * change the model, some also store the value under the host key, and then they ask the home
 * window, if there is one, to refresh. Open windows register in a list that closeMainWindow
 * cancels before it releases the home window.
 */
#include "CMainControl.h"

#include "BvlStrings.h"
#include "CAppHelper.h"
#include "CConfig.h"
#include "CRegHelper.h"
#include "IBvlWindow.h"
#include "Registry.h"

#include <QFileInfo>

#include <cstring>
#include <mutex>

const QString CMainControl::kPriorityOn = QStringLiteral("PriorityOn");
const QString CMainControl::kTeamingOn = QStringLiteral("TeamingOn");
const QString CMainControl::kCurrentProfile = QStringLiteral("CurrentProfile");
const QString CMainControl::kTeamingProfile = QStringLiteral("TeamingProfile");
const QString CMainControl::kProfileContent = QStringLiteral("ProfileContent");
const QString CMainControl::kPolicyKey = QStringLiteral("software\\policies\\brannic networks\\bvl");

namespace {

CMainControl::HomeWindowFactory &homeWindowFactory()
{
    // Built on first use, so the factory can be set even while other static objects are still
    // being constructed.
    static CMainControl::HomeWindowFactory factory;
    return factory;
}

quint32 utf16Bytes(const QString &text)
{
    // The terminating NUL counts too: "abc" takes 2 * (3 + 1) = 8 bytes and an empty text takes 2.
    return 2u * (static_cast<quint32>(text.size()) + 1u);
}

// Copies the text with its NUL to dest and returns the byte after it.
char *putText(char *dest, const QString &text)
{
    const quint32 bytes = utf16Bytes(text);
    std::memcpy(dest, text.utf16(), bytes - 2);
    dest[bytes - 2] = 0;
    dest[bytes - 1] = 0;
    return dest + bytes;
}

} // namespace

CMainControl::CMainControl()
    : m_hostFolder(runningProgramFolder())
{
}

// The home window is left alone here: the model lives until the process ends, and by then the
// host's GUI may already be gone.
CMainControl::~CMainControl() = default;

CMainControl *CMainControl::instance()
{
    static std::mutex lock;
    static CMainControl *model = nullptr;
    std::lock_guard<std::mutex> guard(lock);
    if (!model)
        model = new CMainControl; // never deleted: the library is never unloaded
    return model;
}

void CMainControl::setHomeWindowFactory(HomeWindowFactory factory)
{
    homeWindowFactory() = std::move(factory);
}

QString CMainControl::runningProgramFolder()
{
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath();
}

HRESULT CMainControl::init(const QString &defaultProfilesPath, const QString &userProfilesPath,
                           const QString &registrySubKey, BvlHostCallback callback, void *context)
{
    // A failed load returns here with its own code, before any setting or list of the model has
    // changed.
    const int loaded = CConfig::instance()->load(m_hostFolder + QStringLiteral("/Config.xml"));
    if (loaded != 0)
        return loaded;

    CRegHelper *reg = CRegHelper::Instance();
    // A host key that is already set is kept, so a second init with another subkey does not move
    // the settings.
    if (!reg->hasHostKey() && !registrySubKey.isEmpty())
        reg->SetHostKey(registrySubKey);

    // The stored settings are read before the policy, because readPolicy overwrites some of them;
    // in the other order they would undo it.
    m_prioritizationOn = reg->GetDword(QString(), kPriorityOn, 1) != 0;
    m_teamingOn = reg->GetDword(QString(), kTeamingOn, 0) != 0;
    m_currentProfile = reg->GetString(QString(), kCurrentProfile);
    m_teamingProfile = static_cast<qint32>(reg->GetDword(QString(), kTeamingProfile, 0));

    readPolicy();

    // A second BVL_Init starts the lists afresh instead of appending both files again.
    m_defaultList.clear();
    m_userList.clear();
    m_defaultList.loadFile(defaultProfilesPath);
    const QString defaultName = LoadResString(BvlStringId::DefaultProfileName);
    // The first default profile takes its name from the string resources before the current
    // profile is chosen, so a stored choice is matched against the new name.
    if (!m_defaultList.isEmpty() && !defaultName.isEmpty())
        m_defaultList.renameAt(0, defaultName);
    m_userList.loadFile(userProfilesPath);

    // Needs both files loaded and the policy read, since a name that is in neither file list is
    // dropped.
    chooseCurrentProfile();

    m_registrySubKey = registrySubKey;
    m_hostCallback = callback;
    m_hostContext = context;
    return S_OK;
}

void CMainControl::chooseCurrentProfile()
{
    // A stored name that neither file holds gives way to the first default profile, and a policy
    // profile goes before either. Nothing is written to the registry here, so a choice forced by
    // policy does not replace the user's stored one.
    if (!m_defaultList.findProfile(m_currentProfile) && !m_userList.findProfile(m_currentProfile))
        m_currentProfile.clear();
    if (m_currentProfile.isEmpty() && !m_defaultList.isEmpty())
        m_currentProfile = m_defaultList.profiles().first().name;
    if (!m_policyList.isEmpty())
        m_currentProfile = m_policyList.profiles().first().name;
}

void CMainControl::readPolicy()
{
    // Dropped before the key is opened, so that a removed key, which returns early below, also
    // ends the lock and the profile list it brought.
    m_policyProfilesInForce = false;
    m_prioritizationLocked = false;
    m_policyList.clear();

    if (platform::RegistryStore().openKey(platform::RegHive::CurrentUser, kPolicyKey.toStdString())
        != platform::RegResult::Ok)
        return;

    quint32 type = 0;
    QByteArray data;
    quint32 number = 0;
    // Only a value of the right type that converts to a number sets the lock; anything else leaves
    // the switch free.
    if (CRegHelper::readValue(kPolicyKey, kPriorityOn, &type, &data) && type == platform::REG_DWORD
        && CRegHelper::dwordFromBytes(data, &number)) {
        m_prioritizationOn = number != 0;
        m_prioritizationLocked = true;
    }

    if (!CRegHelper::readValue(kPolicyKey, kProfileContent, &type, &data))
        return;
    if (type != platform::REG_SZ && type != platform::REG_EXPAND_SZ)
        return;
    // Whole UTF-16 units ending in a NUL; the text is taken as stored (never expanded).
    if (data.size() <= 1 || data.size() % 2 != 0 || data.at(data.size() - 1) != 0 || data.at(data.size() - 2) != 0)
        return;
    QString text(reinterpret_cast<const QChar *>(data.constData()), data.size() / 2);
    // The text ends at its first NUL, not at the end of the data: the 8 bytes of "a", NUL, "b",
    // NUL pass the checks above and give "a".
    const int nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    text = text.trimmed();
    if (text.isEmpty())
        return;
    // Text that does not load leaves no policy profiles in force. A document that loads but has no
    // usable profile still sets the flag and turns teaming off; the list is then empty, so
    // setActiveProfile restricts nothing.
    if (m_policyList.loadXmlText(text) == S_OK) {
        m_policyProfilesInForce = true;
        m_teamingOn = false;
        if (!m_policyList.isEmpty())
            m_currentProfile = m_policyList.profiles().first().name;
    }
}

HRESULT CMainControl::getConfig(BvlConfig *buffer, quint32 *size) const
{
    // A call with a null buffer only asks for the size; the second call must offer at least that
    // much. The profile name lies behind the header in the same buffer, so "Work" adds 2 * (4 + 1)
    // = 10 bytes to it.
    const quint64 needed = BVL_CONFIG_HEADER_SIZE + static_cast<quint64>(utf16Bytes(m_currentProfile));
    if (!buffer && !size)
        return E_INVALIDARG;
    if (!buffer) {
        *size = static_cast<quint32>(needed);
        return S_OK;
    }
    if (!size || *size < needed)
        return E_OUTOFMEMORY;
    buffer->prioritizationOn = m_prioritizationOn ? 1u : 0u;
    buffer->teamingOn = m_teamingOn ? 1u : 0u;
    buffer->teamingProfile = m_teamingProfile;
    char *text = reinterpret_cast<char *>(buffer) + BVL_CONFIG_HEADER_SIZE;
    // The pointer aims into the caller's own buffer, so a byte copy of the buffer elsewhere still
    // refers to the first one.
    buffer->currentProfile = reinterpret_cast<const char16_t *>(text);
    putText(text, m_currentProfile);
    return S_OK;
}

HRESULT CMainControl::queryAllProfileNames(BvlProfileNames *buffer, quint32 *size) const
{
    QStringList names;
    for (const BvlProfile &p : m_defaultList.profiles())
        names << p.name;
    for (const BvlProfile &p : m_userList.profiles())
        names << p.name;
    // The layout is the header, one 8-byte pointer slot per name, then the texts back to back. The
    // names "A" and "Web" need 16 + 4 + 8 = 28 bytes after the header. Policy profiles are not
    // listed.
    quint64 needed = BVL_NAMES_HEADER_SIZE + 8ull * static_cast<quint64>(names.size());
    for (const QString &n : names)
        needed += utf16Bytes(n);
    if (!buffer && !size)
        return E_INVALIDARG;
    // The size is reported in 32 bits, so a larger total is refused for the size query as well as
    // for the fill.
    if (needed > 0xFFFFFFFFull)
        return E_OUTOFMEMORY;
    if (!buffer) {
        *size = static_cast<quint32>(needed);
        return S_OK;
    }
    if (!size || *size < needed)
        return E_OUTOFMEMORY;
    buffer->count = static_cast<quint32>(names.size());
    char *base = reinterpret_cast<char *>(buffer);
    char *text = base + BVL_NAMES_HEADER_SIZE + 8 * names.size();
    for (int i = 0; i < names.size(); ++i) {
        const char16_t *p = reinterpret_cast<const char16_t *>(text);
        // Copied as bytes, so the slot need not be aligned for a pointer.
        std::memcpy(base + BVL_NAMES_HEADER_SIZE + 8 * i, &p, sizeof p);
        text = putText(text, names.at(i));
    }
    return S_OK;
}

HRESULT CMainControl::setPrioritization(bool on)
{
    // The policy's lock holds for the host too, not only for the home window's switch.
    if (m_prioritizationLocked)
        return E_ACCESSDENIED;
    m_prioritizationOn = on;
    CRegHelper::Instance()->SetDword(QString(), kPriorityOn, on ? 1u : 0u);
    postRefresh(false, false);
    return S_OK;
}

HRESULT CMainControl::setTeaming(bool on)
{
    m_teamingOn = on;
    postRefresh(false, false);
    return S_OK;
}

void CMainControl::setTeamingProfile(qint32 index)
{
    m_teamingProfile = index;
    // A negative index survives the unsigned store: -1 is written as 0xFFFFFFFF, and the cast in
    // init turns it back into -1.
    CRegHelper::Instance()->SetDword(QString(), kTeamingProfile, static_cast<quint32>(index));
    postRefresh(false, false);
}

bool CMainControl::foundInLists(const QString &name) const
{
    return m_defaultList.findProfile(name) || m_userList.findProfile(name) || m_policyList.findProfile(name);
}

HRESULT CMainControl::setActiveProfile(const QString &name, bool present)
{
    // An absent name becomes the empty one, which no list ever finds. It is refused while policy
    // profiles restrict the choice, and otherwise falls through to the first default profile.
    QString chosen = present ? name : QString();
    // While policy profiles are in force only they may be chosen.
    if (m_policyProfilesInForce && !m_policyList.isEmpty() && !m_policyList.findProfile(chosen))
        return E_ACCESSDENIED;
    if (!foundInLists(chosen)) {
        // An unknown name is an error only when there is no default profile to fall back on. With
        // "Normal" as the first default, a request for "Xyz" selects "Normal" and returns S_OK.
        if (m_defaultList.isEmpty())
            return hresultFromWin32(kErrorNotFound);
        chosen = m_defaultList.profiles().first().name;
    }
    // Lookups ignore ASCII case, and the caller's spelling is what is kept and stored, so compare
    // the current name with profile names in the same way.
    setCurrentProfileName(chosen);
    postRefresh(false, false);
    return S_OK;
}

void CMainControl::setCurrentProfileName(const QString &name)
{
    m_currentProfile = name;
    CRegHelper::Instance()->SetString(QString(), kCurrentProfile, name);
}

void CMainControl::updateInterface(quint32 count, const tagBVL_INTF_INFO *items)
{
    if (count > 0 && !items)
        return; // no array to copy from: keep what is shown
    // Compared before the list is replaced: a new number of rows asks for a new layout, new rates
    // alone do not.
    const bool countChanged = static_cast<quint32>(m_interfaces.size()) != count;
    QVector<BvlInterface> list;
    list.reserve(static_cast<int>(count));
    for (quint32 i = 0; i < count; ++i) {
        BvlInterface entry;
        // An interface without a name still gets its entry, which keeps the indexes in step with
        // the host's array.
        if (items[i].name)
            entry.name = QString::fromUtf16(items[i].name);
        entry.inKbps = items[i].inKbps;
        entry.outKbps = items[i].outKbps;
        list.append(entry);
    }
    m_interfaces = list;
    postRefresh(false, countChanged);
}

const BvlProfile *CMainControl::findAnyProfile(const QString &name) const
{
    // The policy list is searched first, so its profile hides a default or user profile of the
    // same name. The pointer leads into the list and must not be kept across a change of that
    // list.
    if (const BvlProfile *p = m_policyList.findProfile(name))
        return p;
    if (const BvlProfile *p = m_defaultList.findProfile(name))
        return p;
    return m_userList.findProfile(name);
}

const BvlProfile *CMainControl::findProfileReadOnly(const QString &name, bool *readOnly) const
{
    *readOnly = true;
    if (const BvlProfile *p = m_policyList.findProfile(name))
        return p;
    if (const BvlProfile *p = m_defaultList.findProfile(name))
        return p;
    *readOnly = false;
    // A name found nowhere gives null with *readOnly false, so the pointer has to be tested before
    // the flag means anything.
    return m_userList.findProfile(name);
}

BvlProfile *CMainControl::addUserProfile(const BvlProfile &profile)
{
    return m_userList.addProfile(profile);
}

int CMainControl::removeUserProfile(const QString &name)
{
    return m_userList.removeProfile(name);
}

HRESULT CMainControl::saveUserProfiles()
{
    return m_userList.saveFile();
}

void CMainControl::callHostCallback()
{
    if (m_hostCallback)
        m_hostCallback(m_hostContext);
}

void CMainControl::pushWindow(IBvlWindow *window)
{
    // Newest in front, so that closeMainWindow cancels the latest window before those opened
    // earlier.
    m_openWindows.prepend(window);
}

void CMainControl::popWindow(IBvlWindow *window)
{
    m_openWindows.removeOne(window);
}

void CMainControl::postRefresh(bool evenHidden, bool relayout)
{
    if (m_homeWindow)
        m_homeWindow->postRefresh(evenHidden, relayout);
}

HRESULT CMainControl::showMainWindow(void *parent, quint16 language)
{
    // Set before the factory runs, so that a home window under construction can already read the
    // language and does not see the closing state of an earlier close.
    m_uiLanguage = language;
    m_closing = false;
    if (!m_homeWindow) {
        // This code stands when no factory is set; a factory that fails puts its own in its place.
        HRESULT result = hresultFromWin32(kErrorCannotFindWndClass);
        if (homeWindowFactory())
            m_homeWindow = homeWindowFactory()(this, parent, &result);
        if (!m_homeWindow)
            return result;
    }
    // A home window that already exists is used again and parent is ignored. The refresh comes
    // before showing, so the window is asked to update before it is raised.
    m_homeWindow->sendRefresh(true, true);
    m_homeWindow->showAndRaise();
    return S_OK;
}

bool CMainControl::isMainWindowVisible() const
{
    return m_homeWindow && m_homeWindow->isWindowVisible();
}

void CMainControl::closeMainWindow()
{
    if (!m_homeWindow)
        return;
    m_closing = true;
    // Works on a copy, because a cancelled window may take itself, or others with it, out of the
    // live list. The contains test below skips those that have gone in the meantime.
    const QList<IBvlWindow *> windows = m_openWindows;
    if (!windows.isEmpty()) {
        CAppHelper::Instance()->Stop();
        for (IBvlWindow *w : windows) {
            if (m_openWindows.contains(w))
                w->cancelWindow();
        }
    }
    IBvlHomeWindow *home = m_homeWindow;
    // Forgotten before the release, so that a refresh or a homeWindowDestroyed call made during it
    // no longer finds a home window here.
    m_homeWindow = nullptr;
    home->releaseWindow();
}

void CMainControl::homeWindowDestroyed(IBvlHomeWindow *window)
{
    popWindow(window);
    // Only the current window clears the pointer; a late notice from an earlier one must not drop
    // its successor.
    if (m_homeWindow == window)
        m_homeWindow = nullptr;
}
