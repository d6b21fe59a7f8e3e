#pragma once
// The message frame (template 22025, PNG 1076): runs a CMessageDlg modally.

#include "CTranslucentDialog.h"

class CMessageTransDialog : public CTranslucentDialog
{
    Q_OBJECT
public:
    enum { IDD = 22025 };
    CMessageTransDialog(int imageId, const QString &text, int kind, const QString &resourceType = QStringLiteral("PNG"),
                        QWidget *parent = nullptr);

    // A message frame with PNG 1076, run at once: its result.
    static int Show(const QString &text, int kind);

protected:
    CStandardDialog *createHostedDialog() override;

private:
    QString m_strText;
    int m_nKind;
};
