#include "CProfileManageDlg.h"

#include "BvlStrings.h"
#include "CMainControl.h"
#include "winWidget.h"

#include <QLabel>

const QSize CProfileManageDlg::kSize(853, 546);

CProfileManageDlg::CProfileManageDlg(CTranslucentDialog *frame)
    : CStandardDialog(IDD, kSize, QColor(0x5D, 0x7C, 0x17), 0x18, frame)
{
}

CProfileManageDlg::~CProfileManageDlg()
{
    CMainControl::instance()->popWindow(this);
}

void CProfileManageDlg::OnInitDialog()
{
    CStandardDialog::OnInitDialog();
    loadTitleIcon(1049);
    setWindowTitle(LoadResString(BvlStringId::ProfileManagerTitle));
    CMainControl::instance()->pushWindow(this);
    QFont text = font();
    text.setPixelSize(14);
    auto *note = new QLabel(LoadResString(BvlStringId::ProfileManagerPending), this);
    note->setFont(text);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    note->setGeometry(40, 200, width() - 80, 80);
    note->setStyleSheet(QStringLiteral("color: #739706;"));
    auto *close = new CImageButton(LoadResString(BvlStringId::ButtonClose), this, IDCANCEL);
    close->setGeometry(width() / 2 - 45, height() - 70, 90, 30);
    PrepareButton(close, text);
    connect(close, &QAbstractButton::clicked, this, [this] { OnCancel(); });
}
