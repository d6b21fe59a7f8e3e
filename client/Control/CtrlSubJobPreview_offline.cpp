/*
 * Fills in the base class's three hooks, reading the latest preview number and the sub-job from
 * the table's offline side.
 */
#include "CtrlSubJobPreview_offline.h"

#include "ControllerMaker.h"

#include "Protocol.h"
#include "SubJobTable.h"

CtrlSubJobPreview_offline::CtrlSubJobPreview_offline(QObject *parent)
    : SubJobPreviewBase(parent)
{
}

proto::Command_c CtrlSubJobPreview_offline::previewCommand() const
{
    return proto::project::kPreview;
}

int CtrlSubJobPreview_offline::latestPreviewSn() const
{
    // Without a table this gives -1 rather than dereferencing null.
    return subJobTable() ? subJobTable()->getPreview_Offline().previewSn : -1;
}

RecvOrderSubJob_c CtrlSubJobPreview_offline::subJobOf(qint64 subJobId) const
{
    return subJobTable() ? subJobTable()->getSubJob_Offline(subJobId) : RecvOrderSubJob_c();
}

KORVANE_CONTROLLER(CtrlSubJobPreview_offline)
