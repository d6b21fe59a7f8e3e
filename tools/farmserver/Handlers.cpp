#include "Handlers.h"

#include "BusinessHandlers.h"
#include "FarmCluster.h"
#include "FileHandlers.h"
#include "LoginHandlers.h"
#include "OrderRoadHandlers.h"
#include "UpdateSite.h"

// One line per handler set, each declared in its own file of this folder. Login first: the
// business set leaves the commands it answers alone.

void installAllHandlers(FarmCluster &farm, const QString &fileFolder)
{
    installLoginHandlers(farm);
    installBusinessHandlers(farm);
    farmorder::installOrderRoadHandlers(farm.business());   // the order road, over the business set
    installFileHandlers(farm, *new FarmFileStore(fileFolder, &farm));   // lives as long as the farm
    new UpdateSite(farm.http(), &farm);                                 // found with findChild
}
