#pragma once
// The input frame (template 22024, PNG 1076). After IDOK, m_strResult holds the entered name.

#include "CTranslucentDialog.h"

class CInputTransDialog : public CTranslucentDialog
{
    Q_OBJECT
public:
    enum { IDD = 22024 };
    CInputTransDialog(int imageId, const QString &text, const QString &caption,
                      const QString &resourceType = QStringLiteral("PNG"), QWidget *parent = nullptr);

    QString m_strResult;

protected:
    CStandardDialog *createHostedDialog() override;

private:
    QString m_strText;
    QString m_strCaption;
};
