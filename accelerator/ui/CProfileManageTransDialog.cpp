/*
 * Passes template id 1072 to the translucent frame and builds the profile manager dialog that the
 * frame hosts.
 */
#include "CProfileManageTransDialog.h"

#include "CProfileManageDlg.h"

CProfileManageTransDialog::CProfileManageTransDialog(int imageId, const QString &resourceType, QWidget *parent)
    : CTranslucentDialog(IDD, imageId, resourceType, parent)
{
}

CStandardDialog *CProfileManageTransDialog::createHostedDialog()
{
    return new CProfileManageDlg(this);
}
