#pragma once
// Choosing a scene file (.max, .ma, .mb) on a project's web disk for a new project job.

#include "WebDiskPicker.h"

class FormSelectFile : public WebDiskPicker
{
    Q_OBJECT
public:
    explicit FormSelectFile(QWidget *parent = nullptr);

    // Folders and the scene files of 3ds Max and Maya, suffix compared exactly.
    static bool isSceneOrFolder(const RecvWebDiskFile_c &file);
    // The pictures of a few kinds, the system's icon for the rest (the recycle bin's rule).
    static QIcon sceneIcon(const QString &suffix);

protected:
    bool keeps(const RecvWebDiskFile_c &file) const override;
    QIcon iconFor(const QString &suffix) const override;
    void acceptChoice() override;
};
