#pragma once
// The driver repair. The program, started normally, offers it (CFixItDlg) and on consent starts a
// second copy of itself "elevated" with -fix-driver, which it learns the end of through its
// waitable set; that copy reinstalls the driver's network component with snetcfg from the
// program folder and ends with 0 on success. Then a restart is offered (CRebootDlg).

#include <QString>
#include <QStringList>

#include <cstdint>

class QWidget;

class CFixDriver
{
public:
    class CFixItDlg;
    class CRebootDlg;

    // Whether the driver's service is running.
    static bool IsEngineRunning();
    // The elevated copy's work: snetcfg -u, then -i (which must end with 0). Raises on failure.
    static void Reinstall();
    // Runs program with the arguments in the folder and waits: its exit code. Raises when it
    // cannot be started or waited for.
    static std::uint32_t Exec(const QString &program, const QStringList &arguments, const QString &folder);
    // The offer, the repair, the restart offer or the error message. Never raises.
    static void FixIt(QWidget *owner = nullptr);
};
