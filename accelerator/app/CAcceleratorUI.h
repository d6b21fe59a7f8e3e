#pragma once
// The accelerator program: start-up, the single instance, the hidden window and the end.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <string>

class CTrayNotifyWnd;

class CAcceleratorUI : public QObject
{
    Q_OBJECT
public:
    enum RunMode : std::int32_t { RUN_NORMAL = 0, RUN_FIX_DRIVER = 2, RUN_TEST_FIX = 3 };
    static constexpr int kExitStartFailed = 1;     // a start that failed
    static constexpr int kExitDispatchFailed = 14; // the start-up dispatch itself failed
    static constexpr int kExitWindowFailure = 255; // a failure escaped a window procedure

    struct CommandLine
    {
        bool hidden = false;
        bool show = false; // -show: the library's home window (in the running copy for a second start)
        std::int32_t runMode = RUN_NORMAL;
        std::int32_t uiMode = -1;
    };

    static CAcceleratorUI &Instance();
    // The process exit status for a result code: 0 for 0, else its low byte, or 1 when that
    // byte is 0 (so that a failure such as 0x80070100 never reads as success).
    static int ExitStatus(std::int32_t code);
    // Every argument after the program's name; switches compared ignoring the case of A to Z,
    // the last repeated one wins (-h and -show are one choice), others ignored.
    static CommandLine ParseCommandLine(const QStringList &arguments);

    // False: end at once with ExitCode().
    bool InitInstance(const QStringList &arguments);
    int ExitInstance();
    std::int64_t ProcessWndProcException(const std::exception &e, std::uint32_t message);

    int ExitCode() const { return m_exitCode; }
    CTrayNotifyWnd *MainWindow() const { return m_window; }
    bool IsSecondInstance() const { return m_second; }

private:
    bool InitInstanceGUI();
    bool AcquireSingleInstance();
    bool RunFixDriver();
    void OnStartupException(const std::exception &e);
    void ReportStartupError(const std::exception &e);
    void Cleanup();
    void ApplyPeriodSetting();

    CommandLine m_cmd;
    int m_exitCode = 0;
    int m_lockFd = -1;
    std::string m_runtimeProblem; // why there is no private runtime folder; "" when there is one
    std::string m_lockProblem;    // why the single-instance lock could not be had (not held by another start)
    bool m_second = false;
    bool m_started = false;
    bool m_reporting = false;
    QPointer<CTrayNotifyWnd> m_window;
};
