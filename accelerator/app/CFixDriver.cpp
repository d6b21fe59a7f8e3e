#include "CFixDriver.h"

#include "AccDaemonDevice.h"
#include "AccWinCodes.h"
#include "CMui.h"
#include "CQzvException.h"

#include <cstdio>

bool CFixDriver::IsEngineRunning()
{
    platform::acc::DaemonDevice daemon;
    return daemon.serviceRunning();
}

void CFixDriver::FixIt()
{
    std::fprintf(stderr, "velocast: %s\n", CMui::LoadString(181).toLocal8Bit().constData());
}

void CFixDriver::Reinstall()
{
    QZV_THROW(wincode::E_NOTIMPL_, "CFixDriver::Reinstall");
}
