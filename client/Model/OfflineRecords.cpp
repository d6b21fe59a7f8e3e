/*
 * Registers the offline queries and pages with Qt's meta-type system, along with the order and
 * web-disk records their rows use.
 */
#include "OfflineRecords.h"

void registerOfflineRecordMetaTypes()
{
    registerOrderRecordMetaTypes();
    registerWebDiskRecordMetaTypes();
    qRegisterMetaType<OfflineJobQuery_c>("OfflineJobQuery_c");
    qRegisterMetaType<OfflineJobPage_c>("OfflineJobPage_c");
    qRegisterMetaType<OfflineProjectQuery_c>("OfflineProjectQuery_c");
    qRegisterMetaType<OfflineProjectPage_c>("OfflineProjectPage_c");
}
