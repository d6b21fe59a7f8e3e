#pragma once
// The input dialog on a translucent frame: one name of at most 40 characters. OK refuses a blank
// name and a name that any profile has (A to Z compared without case), each with a message.

#include "CStandardDialog.h"
#include "IBvlWindow.h"

class CImageButton;
class CInputTransDialog;
class QLineEdit;

class CInputDlg : public CStandardDialog, public IBvlWindow
{
    Q_OBJECT
public:
    enum { IDD = 22021, IDC_EDIT = 22043, kMaxLength = 40 };
    static const QSize kSize;

    CInputDlg(const QString &text, const QString &caption, CInputTransDialog *frame);
    ~CInputDlg() override;

    void OnOK() override;
    void cancelWindow() override { OnCancel(); }

protected:
    void OnInitDialog() override;

private:
    QString m_strText;
    CInputTransDialog *m_pFrame;
    QString m_strCaption;
    QLineEdit *m_edit = nullptr;
    CImageButton *m_ok = nullptr;
    CImageButton *m_cancel = nullptr;
};
