/*
 * Builds a warning box in code: an icon beside a wrapped text, with OK and Cancel below. The
 * constructor sets everything up, and a click on a button ends the dialog with a CMui code as its
 * result.
 */
#include "CRebootDlg.h"

#include "CMui.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CFixDriver::CRebootDlg::CRebootDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QString::number(IDD));
    OnInitDialog();
}

void CFixDriver::CRebootDlg::OnInitDialog()
{
    setWindowTitle(CMui::ProductName());
    auto *icon = new QLabel(this);
    icon->setObjectName(QString::number(IDC_ICON));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    auto *text = new QLabel(CMui::LoadString(201).arg(CMui::ProductName()), this);
    text->setObjectName(QString::number(IDC_TEXT));
    text->setWordWrap(true);
    text->setMinimumWidth(320);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Controls carry their ids as object names, the two buttons included, so they can be looked up
    // by number.
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    // Both buttons end through done() with the CMui codes, because accept() and reject() would
    // give Qt's own results, 1 and 0.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(CMui::IDOK_); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(CMui::IDCANCEL_); });
    auto *row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(text, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}
