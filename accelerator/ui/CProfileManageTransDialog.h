/*
 * Binds the translucent frame to its content through createHostedDialog; the picture resource type
 * is PNG unless the caller names another.
 */
#pragma once
// The profile manager's frame (template 1072, PNG 1073).

#include "CTranslucentDialog.h"

class CProfileManageTransDialog : public CTranslucentDialog
{
    Q_OBJECT
public:
    enum { IDD = 1072 };
    CProfileManageTransDialog(int imageId, const QString &resourceType = QStringLiteral("PNG"), QWidget *parent = nullptr);

protected:
    CStandardDialog *createHostedDialog() override;
};
