// Start-up:  single instance -> settings, paths, texts -> driver version -> rules -> driver
//            (levels, flags, grant) -> collector -> hidden window (binds the GUI library,
//            applies its configuration) -> autostart -> the loop.
// End:       WM_CLOSE (or SIGTERM) -> the window is deleted from the loop it was closed in ->
//            its destruction unloads the library and ends the loop -> ExitInstance cleans up.

#include "CAcceleratorUI.h"

#include "AccSystem.h"
#include "AccWinCodes.h"
#include "CAccMap.h"
#include "CEngine.h"
#include "CFixDriver.h"
#include "CMeta.h"
#include "CMui.h"
#include "CProcInfoCollector.h"
#include "CQzvException.h"
#include "CTrayNotifyWnd.h"
#include "CWinEnum.h"
#include "CWinWaitableSet.h"
#include "PrivateFolder.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

CAcceleratorUI &CAcceleratorUI::Instance()
{
    static CAcceleratorUI app;
    return app;
}

int CAcceleratorUI::ExitStatus(std::int32_t code)
{
    if (code == 0)
        return 0;
    const int low = int(std::uint32_t(code) & 0xFFu);
    return low ? low : 1;
}

CAcceleratorUI::CommandLine CAcceleratorUI::ParseCommandLine(const QStringList &arguments)
{
    struct Switch
    {
        const char *text;
        int what; // 0 hidden, 1.. ui mode + 1, 10+ run mode, 20 show
    };
    static const Switch switches[] = {
        {"-h", 0}, {"-basic", 1}, {"-advanced", 2}, {"-professional", 3}, {"-fix-driver", 10 + RUN_FIX_DRIVER},
        {"-test-fix", 10 + RUN_TEST_FIX}, {"-show", 20},
    };
    CommandLine cmd;
    for (const QString &arg : arguments)
        for (const Switch &s : switches) {
            if (arg.compare(QLatin1String(s.text), Qt::CaseInsensitive) != 0 || arg.size() != int(qstrlen(s.text)))
                continue;
            // Only A to Z fold: a Unicode look-alike is another token.
            bool ascii = true;
            for (const QChar c : arg)
                ascii = ascii && c.unicode() < 0x80;
            if (!ascii)
                continue;
            if (s.what == 0 || s.what == 20) {
                cmd.hidden = s.what == 0;
                cmd.show = s.what == 20;
            } else if (s.what < 10)
                cmd.uiMode = s.what - 1;
            else
                cmd.runMode = s.what - 10;
        }
    return cmd;
}

namespace {

std::string lockFileProblem(const std::string &path, const std::string &what, int error)
{
    std::string text = path + ' ' + what + ": " + std::strerror(error);
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
        text += " (it belongs to user " + std::to_string(st.st_uid) + ", mode " + mode + ')';
    }
    return text;
}

// The lock file, this user's own, mode 0600 whatever the umask, so that a second start of this
// user can open it. What another user left under its name while the folder was open to everyone
// (a file they may hold locked, a link) is removed first: the folder is this user's alone by now,
// so nothing comes back. Never opened through a link. A plain user cannot even open another
// user's 0600 file: that one goes too, but only from a folder checked (not through a link) to be
// this user's private one, and only when it is another user's: one of this user's own that it
// may not open can be the live lock of a running start. -1 with the reason in *why.
int openLockFile(const std::string &folder, const std::string &path, std::string *why)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        const int error = errno;
        struct stat st;
        if (fd >= 0) {
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
                if ((st.st_mode & 07777) != 0600)
                    ::fchmod(fd, 0600);
                return fd;
            }
            ::close(fd);
        } else if (error == EACCES) {
            const bool anotherUsers = ::lstat(path.c_str(), &st) == 0 && st.st_uid != ::geteuid();
            if (!anotherUsers || !platform::isPrivateFolder(folder)) {
                *why = lockFileProblem(path, "cannot be opened", error);
                return -1;
            }
        } else if (error != ELOOP) {
            *why = lockFileProblem(path, "cannot be opened", error);
            return -1;
        }
        if (::unlink(path.c_str()) != 0) {
            *why = lockFileProblem(path, "cannot be removed", errno);
            return -1;
        }
    }
    *why = path + " came back each time it was removed";
    return -1;
}

} // namespace

bool CAcceleratorUI::AcquireSingleInstance()
{
    const std::string folder = platform::acc::runtimeFolder(&m_runtimeProblem);
    // No private folder (another user made it first): nothing to meet a second start in, so this
    // one runs as the first and says so once it can.
    if (folder.empty())
        return true;
    const std::string path = folder + "/Brannic-Accelerator-Exclusive.lock";
    m_lockFd = openLockFile(folder, path, &m_lockProblem);
    if (m_lockFd < 0)
        return false;
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(m_lockFd);
        m_lockFd = -1;
        // Held: another start of this user runs. Anything else tells nothing of one.
        if (error != EWOULDBLOCK)
            m_lockProblem = lockFileProblem(path, "cannot be locked", error);
        return false;
    }
    return true;
}

bool CAcceleratorUI::InitInstance(const QStringList &arguments)
{
    try {
        m_cmd = ParseCommandLine(arguments);
        if (m_cmd.runMode == RUN_FIX_DRIVER)
            return RunFixDriver();
        return InitInstanceGUI();
    } catch (const std::exception &) {
        m_exitCode = kExitDispatchFailed;
        return false;
    }
}

bool CAcceleratorUI::RunFixDriver()
{
    try {
        CFixDriver::Reinstall();
        m_exitCode = 0;
    } catch (const CQzvException &e) {
        m_exitCode = e.Code();
    } catch (const std::exception &e) {
        m_exitCode = HResultFromException(e);
    } catch (...) {
        m_exitCode = wincode::E_UNEXPECTED_;
    }
    return false;
}

bool CAcceleratorUI::InitInstanceGUI()
{
    try {
        if (!AcquireSingleInstance() && m_lockProblem.empty()) {
            m_second = true;
            // A second start greets the first (unless hidden), asks it for the home window with
            // -show, and ends with 0.
            if (!m_cmd.hidden)
                CTrayNotifyWnd::Send(CTrayNotifyWnd::kInterprocessMessage, 0, 0, nullptr);
            if (m_cmd.show)
                CTrayNotifyWnd::Send(CTrayNotifyWnd::kShowHomeMessage, 0, 0, nullptr);
            m_exitCode = 0;
            return false;
        }
        m_started = true;
        CMeta::ReadOSVersion();
        CMeta::InitConfigPaths();
        CMeta::ReadUIMode();
        if (m_cmd.uiMode >= 0)
            CMeta::SetUIMode(m_cmd.uiMode);
        CMeta::ReadLanguage();
        CMui::InitGlobal();
        CMui::SetLanguage(CMeta::Language());
        if (!m_lockProblem.empty()) {
            // Without its lock this start cannot tell whether another runs: it says why and ends.
            std::fprintf(stderr, "velocast: cannot take the single-instance lock: %s\n", m_lockProblem.c_str());
            CMui::LoadProductName();
            CMui::ShowMessageBox(CMui::LoadString(206).arg(CMui::ProductName(), QString::fromStdString(m_lockProblem)),
                                 CMui::MB_ICONERROR_);
            m_exitCode = kExitStartFailed;
            return false;
        }
        if (!m_runtimeProblem.empty()) {
            // Said before anything else can end the start.
            std::fprintf(stderr, "velocast: no private runtime folder: %s\n", m_runtimeProblem.c_str());
            CMui::LoadProductName();
            CMui::ShowMessageBox(CMui::LoadString(205).arg(CMui::ProductName(), QString::fromStdString(m_runtimeProblem)),
                                 CMui::MB_ICONWARNING_);
        }
        if (m_cmd.runMode == RUN_TEST_FIX) {
            CFixDriver::FixIt();
            return false;
        }
        CMeta::ReadDriverVersion();
        CMui::LoadProductName();
        CAccMap::InitHashTables();
        const std::uint32_t flags = CMeta::GetAccFlags();
        CEngine::Init(flags, CMeta::UIMode() != 0);
        ApplyPeriodSetting();
        CProcInfoCollector::Instance().Start();
        m_window = new CTrayNotifyWnd();
        connect(m_window.data(), &CTrayNotifyWnd::destroyed_, qApp, [] { QCoreApplication::exit(0); },
                Qt::QueuedConnection);
        m_window->Create();
        if (CMeta::IsAutoStart(false) != CMeta::IsAutoStart(true)) {
            const bool on = CMeta::IsAutoStart(false);
            CMeta::SetAutoStart(on);
            // Said where it happens: the first start turns autostart on without asking.
            if (on && CMeta::IsAutoStart(true))
                qInfo("velocast: from now on started at each login (autostart entry brannic-accelerator.desktop); "
                      "NoAutoStart = 1 under HKCU\\Software\\Brannic Networks\\Accelerator\\Settings turns "
                      "it off");
        }
        CWinWaitableSet::Instance().Wait();
        // A start without a switch shows nothing (the greeting does nothing); -show opens the home window.
        if (!m_cmd.hidden)
            m_window->Dispatch(CTrayNotifyWnd::kInterprocessMessage, 0, 0);
        if (m_cmd.show)
            m_window->Dispatch(CTrayNotifyWnd::kShowHomeMessage, 0, 0);
        return true;
    } catch (const std::exception &e) {
        OnStartupException(e);
        delete m_window.data();
        m_exitCode = kExitStartFailed;
        return false;
    }
}

void CAcceleratorUI::ApplyPeriodSetting()
{
    // VELOCAST_PERIODS="refresh,min-scan,overdue[,teaming]" in ms: shorter periods for tests and demos.
    const QList<QByteArray> parts = qgetenv("VELOCAST_PERIODS").split(',');
    if (parts.size() != 3 && parts.size() != 4)
        return;
    if (parts.size() == 4) {
        bool ok = false;
        const std::uint32_t teaming = parts[3].trimmed().toUInt(&ok);
        if (ok && teaming > 0)
            CProcInfoCollector::Instance().SetTeamingPeriod(teaming);
    }
    bool ok[3];
    const std::uint32_t refresh = parts[0].trimmed().toUInt(&ok[0]);
    const std::uint32_t minScan = parts[1].trimmed().toUInt(&ok[1]);
    const std::uint32_t overdue = parts[2].trimmed().toUInt(&ok[2]);
    if (ok[0] && ok[1] && ok[2] && refresh > 0 && overdue > 0)
        CProcInfoCollector::Instance().SetPeriods(refresh, minScan, overdue);
}

void CAcceleratorUI::OnStartupException(const std::exception &e)
{
    const auto *q = dynamic_cast<const CQzvException *>(&e);
    if (q && q->Code() == wincode::HR_FILE_NOT_FOUND && !CFixDriver::IsEngineRunning()) {
        // Without a runtime folder the driver cannot be reached whatever its state, and the box
        // shown at start-up said why: a repair would not help.
        if (!m_runtimeProblem.empty())
            return;
        if (!CMeta::ReadNoEngineLight())
            CFixDriver::FixIt();
        return;
    }
    ReportStartupError(e);
}

void CAcceleratorUI::ReportStartupError(const std::exception &e)
{
    try {
        const auto *q = dynamic_cast<const CQzvException *>(&e);
        const QString text = q && q->Code() == wincode::HR_GEN_FAILURE ? CMui::LoadString(146)
                             : q                                      ? q->ErrorMessage(512)
                                                                      : QString();
        CMui::ShowMessageBox(text, CMui::MB_ICONERROR_);
    } catch (const std::exception &) {
    }
}

std::int64_t CAcceleratorUI::ProcessWndProcException(const std::exception &e, std::uint32_t)
{
    if (!m_reporting) {
        m_reporting = true;
        ReportStartupError(e);
        m_reporting = false;
        if (m_window)
            QMetaObject::invokeMethod(m_window.data(), [w = m_window] { if (w) w->OnClose(); }, Qt::QueuedConnection);
        m_exitCode = kExitWindowFailure;
    }
    return 0;
}

void CAcceleratorUI::Cleanup()
{
    CProcInfoCollector::Instance().Stop();
    CWinWaitableSet::Instance().Stop();
    CWinWaitableSet::Instance().Clear();
    CAccMap::Clear();
    CWinEnum::Instance().Clear();
    CEngine::Uninit();
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
    CMui::SetLanguage(0);
}

int CAcceleratorUI::ExitInstance()
{
    delete m_window.data();
    if (m_started && m_cmd.runMode == RUN_NORMAL)
        Cleanup();
    else if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
    return m_exitCode;
}
