#include "Handlers.h"

#include "BusinessHandlers.h"
#include "FarmCluster.h"
#include "FileHandlers.h"
#include "LoginHandlers.h"
#include "OfflineJobHandlers.h"
#include "OrderRoadHandlers.h"
#include "RerenderHandlers.h"
#include "UpdateSite.h"
#include "WebDiskHandlers.h"

// One line per handler set, each declared in its own file of this folder. Each command has one
// handler: a set that replaces another's is logged (FarmServer::replacedHandlers).

void installAllHandlers(FarmCluster &farm, const QString &fileFolder)
{
    installLoginHandlers(farm);
    installBusinessHandlers(farm);
    installOfflineJobHandlers(farm.business());
    installRerenderHandlers(farm.business());
    farmorder::installOrderRoadHandlers(farm.business());
    auto *store = new FarmFileStore(fileFolder, &farm);                 // lives as long as the farm
    installFileHandlers(farm, *store);
    installWebDiskHandlers(farm, *store, fileFolder);
    new UpdateSite(farm.http(), &farm);                                 // found with findChild
}
