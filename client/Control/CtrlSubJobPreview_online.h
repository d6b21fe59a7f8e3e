#pragma once
// The controller of the online frame preview: the shared preview for the sub-jobs of online
// orders (module 1, command 5).

#include "SubJobPreviewBase.h"

class CtrlSubJobPreview_online : public SubJobPreviewBase
{
    Q_OBJECT
public:
    explicit CtrlSubJobPreview_online(QObject *parent = nullptr);

protected:
    proto::Command_c previewCommand() const override;
    int latestPreviewSn() const override;
    RecvOrderSubJob_c subJobOf(qint64 subJobId) const override;
};
