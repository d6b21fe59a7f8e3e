/*
 * Checks for the driver's service, reinstalls the driver through an external tool, and leads the
 * user through a repair. FixIt runs in the normal program and only shows dialogs; the reinstall
 * itself runs in the copy that CFixItDlg starts, and its outcome returns as the dialog's result.
 */
#include "CFixDriver.h"

#include "AccDaemonDevice.h"
#include "AccLauncher.h"
#include "AccPower.h"
#include "AccWinCodes.h"
#include "CFixItDlg.h"
#include "CMeta.h"
#include "CMui.h"
#include "CQzvException.h"
#include "CRebootDlg.h"
#include "ProgramNames.h"

#include <QFile>

#include <cstdio>

bool CFixDriver::IsEngineRunning()
{
    platform::acc::DaemonDevice daemon;
    return daemon.serviceRunning();
}

std::uint32_t CFixDriver::Exec(const QString &program, const QStringList &arguments, const QString &folder)
{
    std::vector<std::string> args;
    for (const QString &a : arguments)
        args.push_back(QFile::encodeName(a).toStdString());
    std::uint32_t code = 0, error = 0;
    // False means the program could not be run; a non-zero exit code is no error here and is left
    // to the caller.
    if (!platform::acc::launcher().run(QFile::encodeName(program).toStdString(), args,
                                       QFile::encodeName(folder).toStdString(), &code, &error))
        QZV_THROW_WIN32(error, "CFixDriver::Exec");
    return code;
}

void CFixDriver::Reinstall()
{
    CMeta::InitConfigPaths();
    const QString folder = CMeta::ProgramFolder();
    const QString tool = folder + QString::fromStdString(platform::hostProgramName("snetcfg.exe"));
    Exec(tool, {QStringLiteral("-u")}, folder); // its code does not matter; failing to run it does
    if (Exec(tool, {QStringLiteral("-i")}, folder) != 0)
        QZV_THROW(wincode::E_FAIL_, "CFixDriver::Reinstall");
}

void CFixDriver::FixIt(QWidget *owner)
{
    try {
        int result;
        {
            // The inner block destroys this dialog, with its process handle, before the next box
            // opens.
            CFixItDlg dialog(owner);
            std::fprintf(stderr, "velocast: the driver is missing, repair offered\n");
            result = dialog.exec();
        }
        // 0 is a finished repair and IDOK_ a failed one. IDCANCEL_, for a refusal or a
        // postponement, matches neither branch and ends silently.
        if (result == 0) {
            CRebootDlg reboot(owner);
            if (reboot.exec() == CMui::IDOK_)
                platform::acc::power().restart(); // a failed restart is silent
        } else if (result == CMui::IDOK_) {
            CMui::ShowMessageBox(CMui::LoadString(202), CMui::MB_ICONERROR_);
        }
    } catch (...) {
    }
}
