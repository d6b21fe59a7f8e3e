#pragma once
// Choosing the web-disk folder a project upload goes to: only folders of the project are shown.

#include "WebDiskPicker.h"

class FormSelectPath : public WebDiskPicker
{
    Q_OBJECT
public:
    explicit FormSelectPath(QWidget *parent = nullptr);

protected:
    bool keeps(const RecvWebDiskFile_c &file) const override;
    QIcon iconFor(const QString &suffix) const override;
    void acceptChoice() override;
};
