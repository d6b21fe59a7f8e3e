/*
 * Offers the driver repair and follows it to its end without blocking the dialog. OK on the first
 * choice starts an elevated copy of the program and registers this object with the shared waitable
 * set; when that process ends, OnSignaled reads its exit code. Success shows a full bar for a
 * moment before the timer closes the dialog, and failure closes it at once. The result code is the
 * only report to FixIt, so each way out must pick the right one.
 */
#include "CFixItDlg.h"

#include "AccLauncher.h"
#include "AccSystem.h"
#include "AccWinCodes.h"
#include "CMeta.h"
#include "CMui.h"
#include "CQzvException.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>

CFixDriver::CFixItDlg::CFixItDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QString::number(IDD));
    m_doneTimer.setSingleShot(true);
    m_doneTimer.setInterval(kSuccessDelayMs);
    connect(&m_doneTimer, &QTimer::timeout, this, [this] { OnTimer(); });
    OnInitDialog();
}

CFixDriver::CFixItDlg::~CFixItDlg()
{
    // The dialog can be closed while the repair still runs. It must leave the set before its
    // handle is closed, or the set would keep a pointer to a destroyed object.
    if (m_set)
        m_set->Remove(this);
    CloseProcess();
}

void CFixDriver::CFixItDlg::CloseProcess()
{
    if (m_process >= 0)
        platform::acc::launcher().closeHandle(m_process);
    // Resetting to -1 makes a second call harmless, as when the destructor follows OnSignaled.
    m_process = -1;
}

void CFixDriver::CFixItDlg::OnInitDialog()
{
    const QString product = CMui::ProductName();
    setWindowTitle(CMui::LoadString(198).arg(product));

    m_icon = new QLabel(this);
    m_icon->setObjectName(QString::number(IDC_ICON));
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    m_icon->setAlignment(Qt::AlignTop);
    m_text = new QLabel(CMui::LoadString(199).arg(product), this);
    m_text->setObjectName(QString::number(IDC_TEXT));
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(360);

    m_choices = new QButtonGroup(this);
    const struct
    {
        int id;
        QString text;
    } radios[] = {{IDC_REPAIR, CMui::LoadString(200).arg(product)},
                  {IDC_NOT_NOW, CMui::LoadString(203)},
                  {IDC_NEVER, CMui::LoadString(204)}};
    auto *column = new QVBoxLayout;
    column->addWidget(m_text);
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(radios[i].text, this);
        radio->setObjectName(QString::number(radios[i].id));
        // The group id is the index, not the control id, so the order of radios[] fixes the
        // meaning of m_choice: 0 repair, 1 not now, 2 never.
        m_choices->addButton(radio, i);
        column->addWidget(radio);
    }
    m_choices->button(0)->setChecked(true); // the base set-up checks the first of the group
    connect(m_choices, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            [this](QAbstractButton *) { OnChoiceClicked(); });

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QString::number(IDC_PROGRESS));
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->hide();
    column->addWidget(m_progress);

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_ok->setObjectName(QStringLiteral("1"));
    // Kept so that DoDataExchange can put the button's own icon back when another choice is
    // selected.
    m_okIcon = m_ok->icon();
    m_cancel->setObjectName(QStringLiteral("2"));
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, &CFixItDlg::reject);

    auto *row = new QHBoxLayout;
    row->addWidget(m_icon);
    row->addLayout(column, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);

    // Must come after the buttons and the checked radio exist, since it reads one and changes the
    // other; it gives OK its shield from the start.
    DoDataExchange();
}

// Radio group 1085 -> the choice; the elevation shield on OK exactly while choice 0 is selected.
void CFixDriver::CFixItDlg::DoDataExchange()
{
    m_choice = m_choices->checkedId();
    const bool shield = m_choice == 0;
    m_ok->setProperty("shield", shield);
    // A style may have no shield icon; the button then keeps its own, while the "shield" property
    // still tells the state.
    const QIcon shieldIcon = style()->standardIcon(QStyle::SP_VistaShield);
    m_ok->setIcon(shield && !shieldIcon.isNull() ? shieldIcon : m_okIcon);
}

bool CFixDriver::CFixItDlg::ShieldShown() const
{
    return m_ok->property("shield").toBool();
}

void CFixDriver::CFixItDlg::OnChoiceClicked()
{
    DoDataExchange();
}

void CFixDriver::CFixItDlg::reject()
{
    // QDialog's own reject would end with 0, which FixIt takes for a successful repair and answers
    // with the restart offer.
    done(CMui::IDCANCEL_);
}

void CFixDriver::CFixItDlg::OnOK()
{
    DoDataExchange();
    if (m_choice == 1) {
        done(CMui::IDCANCEL_);
        return;
    }
    if (m_choice == 2) {
        // Stores the refusal; the start-up code reads this setting and skips the offer when it is
        // set.
        CMeta::WriteNoEngineLight(1);
        done(CMui::IDCANCEL_);
        return;
    }
    if (m_choice != 0)
        return;
    // Keeps a second click from starting another repair while one runs. It is enabled again only
    // if the elevation prompt is refused.
    m_ok->setEnabled(false);
    try {
        // Returns once the process is started and watched, so the dialog stays open; the result
        // comes later through OnSignaled.
        DoIt();
    } catch (const CQzvException &e) {
        if (e.Code() == wincode::HR_CANCELLED) {
            m_ok->setEnabled(true); // the prompt was refused: choose again
            return;
        }
        // IDOK_ means failure here: FixIt answers it with the error message.
        done(CMui::IDOK_);
    } catch (const std::exception &) {
        done(CMui::IDOK_);
    }
}

void CFixDriver::CFixItDlg::DoIt()
{
    m_programPath = CMeta::ProgramPath();
    if (m_programPath.isEmpty())
        m_programPath = QString::fromStdString(platform::acc::moduleFileName());
    m_parameters = QStringLiteral("-fix-driver");
    std::uint32_t error = 0;
    int handle = -1;
    if (!platform::acc::launcher().startElevated(QFile::encodeName(m_programPath).toStdString(),
                                                 {m_parameters.toStdString()}, &handle, &error))
        QZV_THROW_WIN32(error, "CFixDriver::CFixItDlg::DoIt");
    // From here the dialog owns the handle, so the failure path below closes it before raising.
    m_process = handle;
    CWinWaitableSet &set = CWinWaitableSet::Instance();
    if (m_process < 0 || !set.Add(this)) {
        CloseProcess();
        QZV_THROW(wincode::E_FAIL_, "CFixDriver::CFixItDlg::DoIt");
    }
    set.Wait(); // served from the dialog's loop
    m_progress->setRange(0, 0); // marquee
    m_progress->show();
}

std::uint32_t CFixDriver::CFixItDlg::GetWaitHandle(int *handle)
{
    *handle = m_process;
    return 0xFFFFFFFFu;
}

void CFixDriver::CFixItDlg::OnSignaled(bool signaled)
{
    if (!signaled)
        return;
    // Leaves the set while the handle is still open, so the set does not wait on a closed one.
    if (m_set)
        m_set->Remove(this);
    // Ends the marquee by giving the bar a real range again, which the full bar below needs.
    m_progress->setRange(0, 100);
    std::uint32_t code = 1;
    const bool read = m_process >= 0 && platform::acc::launcher().exitStatus(m_process, &code);
    CloseProcess();
    // An unreadable exit status counts as a failed repair, just like a non-zero code.
    if (!read || code != 0) {
        done(CMui::IDOK_);
        return;
    }
    m_progress->setValue(100);
    m_doneTimer.start();
}

void CFixDriver::CFixItDlg::OnTimer()
{
    m_doneTimer.stop();
    done(0);
}
