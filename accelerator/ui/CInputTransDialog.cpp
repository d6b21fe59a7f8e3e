/*
 * Carries the start text and caption until the frame asks for its inner dialog, which reports the
 * name back through this frame.
 */
#include "CInputTransDialog.h"

#include "CInputDlg.h"

CInputTransDialog::CInputTransDialog(int imageId, const QString &text, const QString &caption,
                                     const QString &resourceType, QWidget *parent)
    : CTranslucentDialog(IDD, imageId, resourceType, parent), m_strText(text), m_strCaption(caption)
{
}

CStandardDialog *CInputTransDialog::createHostedDialog()
{
    return new CInputDlg(m_strText, m_strCaption, this);
}
