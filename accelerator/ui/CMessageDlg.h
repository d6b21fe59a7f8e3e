#pragma once
// The message dialog on a translucent frame: an icon, a text and OK, or Yes and No for a question.
// OK ends with IDOK, Yes with IDYES, No with IDNO, Escape with IDCANCEL.

#include "CStandardDialog.h"
#include "IBvlWindow.h"

class CImageButton;
class CTranslucentDialog;
class QLabel;

class CMessageDlg : public CStandardDialog, public IBvlWindow
{
    Q_OBJECT
public:
    enum Kind { MSGKIND_ERROR = 0, MSGKIND_WARNING = 1, MSGKIND_QUESTION = 2 };
    enum { IDD = 22022, IDC_TEXT = 1061, IDC_ICON = 1062, IDC_YES = 1063, IDC_NO = 1064 };
    static const QSize kSize;

    CMessageDlg(const QString &text, int kind, CTranslucentDialog *frame);
    ~CMessageDlg() override;

    void cancelWindow() override { OnCancel(); }
    static int TitleStringOf(int kind);
    static int IconOf(int kind);

protected:
    void OnInitDialog() override;

private:
    QString m_strTitle;
    QString m_strText;
    int m_nKind;
    CImageButton *m_ok = nullptr;
    CImageButton *m_yes = nullptr;
    CImageButton *m_no = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_icon = nullptr;
};
