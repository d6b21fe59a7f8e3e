#pragma once
// The restart offer after a successful repair (template 115): OK means restart now.

#include "CFixDriver.h"

#include <QDialog>

class CFixDriver::CRebootDlg : public QDialog
{
public:
    enum : int { IDD = 115, IDC_ICON = 1083, IDC_TEXT = 1084 };
    explicit CRebootDlg(QWidget *parent = nullptr);

private:
    void OnInitDialog();
};
