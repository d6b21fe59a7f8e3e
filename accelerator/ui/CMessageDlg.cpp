/*
 * Shows a text with an icon and ends with the result of the button pressed. The kind given to the
 * constructor decides everything that varies: the title, the icon, which buttons are visible and
 * which one has the focus. All three buttons are created in every case, and OnInitDialog then
 * hides those that the kind does not use.
 */
#include "CMessageDlg.h"

#include "BvlStrings.h"
#include "CMainControl.h"
#include "CTranslucentDialog.h"
#include "winWidget.h"

#include <QLabel>

const QSize CMessageDlg::kSize(392, 185);

// 0 stands for no title: the constructor then leaves the title empty instead of loading a string.
int CMessageDlg::TitleStringOf(int kind)
{
    switch (kind) {
    case MSGKIND_ERROR:
        return BvlStringId::TitleError;
    case MSGKIND_WARNING:
        return BvlStringId::TitleWarning;
    case MSGKIND_QUESTION:
        return BvlStringId::TitleQuestion;
    default:
        return 0;
    }
}

int CMessageDlg::IconOf(int kind)
{
    // Any kind other than warning and question gets the error icon 1069, so an unknown kind still
    // has a picture.
    return kind == MSGKIND_WARNING ? 1071 : kind == MSGKIND_QUESTION ? 1070 : 1069;
}

CMessageDlg::CMessageDlg(const QString &text, int kind, CTranslucentDialog *frame)
    : CStandardDialog(IDD, kSize, QColor(0x79, 0x9D, 0x18), 0x19, frame), m_strText(text), m_nKind(kind)
{
    const int title = TitleStringOf(kind);
    m_strTitle = title ? LoadResString(title) : QString();
}

CMessageDlg::~CMessageDlg()
{
    CMainControl::instance()->popWindow(this);
}

void CMessageDlg::OnInitDialog()
{
    CStandardDialog::OnInitDialog();
    loadTitleIcon(1049);
    setWindowTitle(m_strTitle);
    CMainControl::instance()->pushWindow(this);

    QFont textFont = font();
    textFont.setPixelSize(13); // cell height 14
    QFont buttonFont = font();
    buttonFont.setPixelSize(14); // cell height 17

    m_icon = new QLabel(this);
    m_icon->setObjectName(QString::number(IDC_ICON));
    m_icon->setGeometry(28, 68, 40, 40);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setStyleSheet(QStringLiteral("background: white;"));
    m_icon->setPixmap(CImageResource::Pixmap(IconOf(m_nKind), CImageResource::Icon).scaled(32, 32));

    m_text = new QLabel(m_strText, this);
    m_text->setObjectName(QString::number(IDC_TEXT));
    m_text->setFont(textFont);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_text->setGeometry(76, 58, 290, 62);
    m_text->setStyleSheet(QStringLiteral("background: white; color: #4A4A4A;"));

    m_ok = new CImageButton(LoadResString(BvlStringId::ButtonOk), this, 1);
    m_yes = new CImageButton(LoadResString(BvlStringId::ButtonYes), this, IDC_YES);
    m_no = new CImageButton(LoadResString(BvlStringId::ButtonNo), this, IDC_NO);
    // OK spans x 156 to 236 and overlaps Yes (104 to 184) and No (208 to 288), so the two sets
    // must not be visible together. Both are centred on x 196, half of the width 392.
    m_ok->setGeometry(156, 134, 80, 28);
    m_yes->setGeometry(104, 134, 80, 28);
    m_no->setGeometry(208, 134, 80, 28);
    for (CImageButton *b : {m_ok, m_yes, m_no})
        PrepareButton(b, buttonFont);
    connect(m_ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(m_yes, &QAbstractButton::clicked, this, [this] { endDialogWith(IDYES); });
    connect(m_no, &QAbstractButton::clicked, this, [this] { endDialogWith(IDNO); });
    const bool question = m_nKind == MSGKIND_QUESTION;
    m_ok->setVisible(!question);
    m_yes->setVisible(question);
    m_no->setVisible(question);
    (question ? m_yes : m_ok)->setFocus();
}
