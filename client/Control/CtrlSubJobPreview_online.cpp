/*
 * Fills in the base class's three hooks with the online order command and the sub-job table's
 * online preview state.
 */
#include "CtrlSubJobPreview_online.h"

#include "ControllerMaker.h"

#include "Protocol.h"
#include "SubJobTable.h"

CtrlSubJobPreview_online::CtrlSubJobPreview_online(QObject *parent)
    : SubJobPreviewBase(parent)
{
}

proto::Command_c CtrlSubJobPreview_online::previewCommand() const
{
    return proto::order::kPreview;
}

int CtrlSubJobPreview_online::latestPreviewSn() const
{
    return subJobTable() ? subJobTable()->getPreview_Online().previewSn : -1;
}

RecvOrderSubJob_c CtrlSubJobPreview_online::subJobOf(qint64 subJobId) const
{
    // The online lookup is the one without a suffix; with no table a default record is returned.
    return subJobTable() ? subJobTable()->getSubJob(subJobId) : RecvOrderSubJob_c();
}

KORVANE_CONTROLLER(CtrlSubJobPreview_online)
