/*
 * Keeps the text and kind until the frame asks for its inner dialog; Show builds the frame on the
 * stack, so it lives just for exec.
 */
#include "CMessageTransDialog.h"

#include "CMessageDlg.h"

CMessageTransDialog::CMessageTransDialog(int imageId, const QString &text, int kind, const QString &resourceType,
                                         QWidget *parent)
    : CTranslucentDialog(IDD, imageId, resourceType, parent), m_strText(text), m_nKind(kind)
{
}

CStandardDialog *CMessageTransDialog::createHostedDialog()
{
    return new CMessageDlg(m_strText, m_nKind, this);
}

int CMessageTransDialog::Show(const QString &text, int kind)
{
    CMessageTransDialog frame(1076, text, kind);
    return frame.exec();
}
