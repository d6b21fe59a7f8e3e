#pragma once
// The controller of the project frame preview: the shared preview for the sub-jobs of project
// jobs (module 247, command 5).

#include "SubJobPreviewBase.h"

class CtrlSubJobPreview_offline : public SubJobPreviewBase
{
    Q_OBJECT
public:
    explicit CtrlSubJobPreview_offline(QObject *parent = nullptr);

protected:
    proto::Command_c previewCommand() const override;
    int latestPreviewSn() const override;
    RecvOrderSubJob_c subJobOf(qint64 subJobId) const override;
};
