#pragma once
// All the web disks' mode may ask of the window: whether the business link is up, where its boxes
// and dialogs sit, the project disk page, and a project's job form for picked scene files.

#include "WebDiskRecords.h"

#include <QList>

class Dialog;
class QWidget;

class WebDiskModeHost
{
public:
    virtual ~WebDiskModeHost() = default;
    virtual bool isOnline() const = 0;
    // The window its message boxes belong to.
    virtual QWidget *dialogParent() = 0;
    // A dialog shown modal, centred over the window.
    virtual void showCentred(Dialog *dialog) = 0;
    virtual void showProjectDiskPage() = 0;
    // The job form of the project's kind (Maya or 3ds Max) for the picked files; single: one file.
    virtual void openProjectJob(const RecvProjectList_c &project, const QList<qint64> &fileIds, bool single) = 0;
};
