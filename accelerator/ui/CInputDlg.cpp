/*
 * Asks the user for one name and hands it back through the frame that hosts the dialog.
 * OnInitDialog builds the controls, so m_edit exists only from then on, and OnOK reads it, leaves
 * the trimmed text in the frame's m_strResult and ends the dialog only if the name passes both
 * checks.
 */
#include "CInputDlg.h"

#include "BvlStrings.h"
#include "CInputTransDialog.h"
#include "CMainControl.h"
#include "CMessageDlg.h"
#include "CMessageTransDialog.h"
#include "winWidget.h"

#include <QLineEdit>

const QSize CInputDlg::kSize(392, 185);

CInputDlg::CInputDlg(const QString &text, const QString &caption, CInputTransDialog *frame)
    : CStandardDialog(IDD, kSize, QColor(0x79, 0x9D, 0x18), 0x18, frame), m_strText(text), m_pFrame(frame),
      m_strCaption(caption)
{
}

CInputDlg::~CInputDlg()
{
    // Counterpart of the pushWindow in OnInitDialog; it runs on destruction, however the dialog
    // ended.
    CMainControl::instance()->popWindow(this);
}

void CInputDlg::OnInitDialog()
{
    CStandardDialog::OnInitDialog();
    loadTitleIcon(1049);
    setWindowTitle(m_strCaption);
    CMainControl::instance()->pushWindow(this);

    QFont editFont = font();
    editFont.setPixelSize(14); // cell height 17
    m_edit = new QLineEdit(m_strText, this);
    m_edit->setObjectName(QString::number(IDC_EDIT));
    m_edit->setMaxLength(kMaxLength);
    m_edit->setFont(editFont);
    m_edit->setGeometry(36, 72, 320, 30);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #8AA207; border-radius: 2px; padding: 0 6px;"
                                         " background: white; color: #333333; }"));

    m_ok = new CImageButton(LoadResString(BvlStringId::ButtonOk), this, IDOK);
    m_cancel = new CImageButton(LoadResString(BvlStringId::ButtonCancel), this, IDCANCEL);
    m_ok->setGeometry(104, 134, 80, 28);
    m_cancel->setGeometry(208, 134, 80, 28);
    for (CImageButton *b : {m_ok, m_cancel})
        PrepareButton(b, editFont);
    connect(m_ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
    m_edit->setFocus();
    m_edit->selectAll();
}

void CInputDlg::OnOK()
{
    const QString name = m_edit->text().trimmed();
    // Written before the checks, so a refused name is in the frame too: m_strResult counts only
    // after IDOK.
    if (m_pFrame)
        m_pFrame->m_strResult = name;
    // A text of spaces alone is empty after trimming and is refused here; returning without
    // endDialogWith keeps the dialog open for another try.
    if (name.isEmpty()) {
        CMessageTransDialog::Show(LoadResString(BvlStringId::NameEmpty), CMessageDlg::MSGKIND_ERROR);
        return;
    }
    if (CMainControl::instance()->findAnyProfile(name)) {
        CMessageTransDialog::Show(LoadResString(BvlStringId::NameExists), CMessageDlg::MSGKIND_ERROR);
        return;
    }
    endDialogWith(IDOK);
}
