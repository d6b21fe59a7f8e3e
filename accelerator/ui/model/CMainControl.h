#pragma once
// The GUI library's one model object: the four user settings, the default, user and policy
// profile lists, the host's callback, the interface rates, the home window and the stack of the
// library's open windows. The exports are thin doors onto it; the windows read and change it
// directly and call the host back after every change the user makes. Used on the host's GUI
// thread only; only its creation is locked.

#include "BvlApi.h"
#include "BvlTypes.h"
#include "CProfileHelper.h"

#include <QList>
#include <QString>
#include <QVector>

#include <functional>

class IBvlHomeWindow;
class IBvlWindow;

struct BvlInterface
{
    QString name;
    qint32 inKbps = 0;
    qint32 outKbps = 0;
};

class CMainControl
{
public:
    // Makes the home window (owner: parent, or the desktop when null). On failure it returns
    // null and sets *result to the failure (E_OUTOFMEMORY, or a system error as an HRESULT).
    using HomeWindowFactory = std::function<IBvlHomeWindow *(CMainControl *model, void *parent, HRESULT *result)>;

    // Registry value names under the host key, and the policy key.
    static const QString kPriorityOn;
    static const QString kTeamingOn;
    static const QString kCurrentProfile;
    static const QString kTeamingProfile;
    static const QString kProfileContent;
    static const QString kPolicyKey; // "software\policies\brannic networks\bvl" under HKCU

    CMainControl();
    ~CMainControl();
    CMainControl(const CMainControl &) = delete;
    CMainControl &operator=(const CMainControl &) = delete;

    // The process's model, created on first use under a lock of its own.
    static CMainControl *instance();

    static void setHomeWindowFactory(HomeWindowFactory factory);

    HRESULT init(const QString &defaultProfilesPath, const QString &userProfilesPath, const QString &registrySubKey,
                 BvlHostCallback callback, void *context);
    void readPolicy();

    HRESULT getConfig(BvlConfig *buffer, quint32 *size) const;
    HRESULT queryAllProfileNames(BvlProfileNames *buffer, quint32 *size) const;

    HRESULT setPrioritization(bool on);
    HRESULT setTeaming(bool on);
    void setTeamingProfile(qint32 index);
    HRESULT setActiveProfile(const QString &name, bool present = true);
    void setCurrentProfileName(const QString &name);
    void updateInterface(quint32 count, const tagBVL_INTF_INFO *items);

    const BvlProfile *findAnyProfile(const QString &name) const;
    const BvlProfile *findProfileReadOnly(const QString &name, bool *readOnly) const;
    BvlProfile *addUserProfile(const BvlProfile &profile);
    int removeUserProfile(const QString &name);
    HRESULT saveUserProfiles();

    void callHostCallback();
    void pushWindow(IBvlWindow *window);
    void popWindow(IBvlWindow *window);

    HRESULT showMainWindow(void *parent, quint16 language);
    bool isMainWindowVisible() const;
    void closeMainWindow();
    // The home window tells the model it is gone (destroyed by other means than closeMainWindow).
    void homeWindowDestroyed(IBvlHomeWindow *window);

    // Read access for the windows and tests.
    QString hostFolder() const { return m_hostFolder; }
    QString registrySubKey() const { return m_registrySubKey; }
    const CProfileHelper &defaultList() const { return m_defaultList; }
    const CProfileHelper &userList() const { return m_userList; }
    const CProfileHelper &policyList() const { return m_policyList; }
    bool prioritizationOn() const { return m_prioritizationOn; }
    bool teamingOn() const { return m_teamingOn; }
    qint32 teamingProfile() const { return m_teamingProfile; }
    QString currentProfile() const { return m_currentProfile; }
    bool policyProfilesInForce() const { return m_policyProfilesInForce; }
    bool prioritizationLocked() const { return m_prioritizationLocked; }
    const QVector<BvlInterface> &interfaces() const { return m_interfaces; }
    bool closing() const { return m_closing; }
    quint16 uiLanguage() const { return m_uiLanguage; }
    IBvlHomeWindow *homeWindow() const { return m_homeWindow; }
    const QList<IBvlWindow *> &openWindows() const { return m_openWindows; }

    // The folder of the running program's file, without a trailing separator.
    static QString runningProgramFolder();

private:
    void postRefresh(bool evenHidden, bool relayout);
    void chooseCurrentProfile();
    bool foundInLists(const QString &name) const;

    QString m_hostFolder;
    IBvlHomeWindow *m_homeWindow = nullptr;
    QList<IBvlWindow *> m_openWindows; // newest first
    QString m_registrySubKey;
    CProfileHelper m_defaultList;
    CProfileHelper m_userList;
    CProfileHelper m_policyList;
    BvlHostCallback m_hostCallback = nullptr;
    void *m_hostContext = nullptr;
    bool m_prioritizationOn = false;
    bool m_teamingOn = false;
    qint32 m_teamingProfile = 0;
    QString m_currentProfile;
    bool m_policyProfilesInForce = false;
    bool m_prioritizationLocked = false;
    QVector<BvlInterface> m_interfaces;
    bool m_closing = false;
    quint16 m_uiLanguage = 0;
};
