#pragma once
// The profile manager hosted on its frame. For now a placeholder: its title, a line saying that
// profiles are edited in the profiles file, and a button that closes it (IDCANCEL).

#include "CStandardDialog.h"
#include "IBvlWindow.h"

class CProfileManageDlg : public CStandardDialog, public IBvlWindow
{
    Q_OBJECT
public:
    enum { IDD = 22003 };
    static const QSize kSize;

    explicit CProfileManageDlg(CTranslucentDialog *frame);
    ~CProfileManageDlg() override;

    void cancelWindow() override { OnCancel(); }

protected:
    void OnInitDialog() override;
};
