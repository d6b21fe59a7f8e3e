#include "CHomeDlg.h"

#include "AsciiCase.h"
#include "CMainControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QWindow>

CHomeDlg::CHomeDlg(CMainControl *model, void *parent)
    : QDialog(nullptr)
    , m_model(model)
    , m_policyWatch(CPolicyWatch::kDefaultIntervalMs, this)
{
    m_policyWatch.setObjectName(QStringLiteral("policyWatch"));
    setObjectName(QStringLiteral("CHomeDlg"));
    setWindowTitle(QStringLiteral("Velocast"));
    setModal(false);

    m_prioritization = new QCheckBox(tr("Prioritization"), this);
    m_teaming = new QCheckBox(tr("Teaming"), this);
    m_profileCaption = new QLabel(this);
    m_profiles = new QComboBox(this);
    m_teamingProfiles = new QComboBox(this);
    m_teamingProfiles->addItems({tr("Balanced"), tr("Download"), tr("Upload")});

    auto *settings = new QFormLayout;
    settings->addRow(m_prioritization);
    settings->addRow(m_profileCaption, m_profiles);
    settings->addRow(m_teaming);
    settings->addRow(tr("Teaming profile"), m_teamingProfiles);

    m_interfaceBox = new QGroupBox(tr("Network interfaces"), this);
    auto *rows = new QGridLayout(m_interfaceBox);
    for (int i = 0; i < kMaxInterfaceRows; ++i) {
        m_rowName[i] = new QLabel(m_interfaceBox);
        m_rowIn[i] = new QLabel(m_interfaceBox);
        m_rowOut[i] = new QLabel(m_interfaceBox);
        m_rowIn[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_rowOut[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_rowInCaption[i] = new QLabel(tr("In"), m_interfaceBox);
        m_rowOutCaption[i] = new QLabel(tr("Out"), m_interfaceBox);
        rows->addWidget(m_rowName[i], i, 0);
        rows->addWidget(m_rowInCaption[i], i, 1);
        rows->addWidget(m_rowIn[i], i, 2);
        rows->addWidget(m_rowOutCaption[i], i, 3);
        rows->addWidget(m_rowOut[i], i, 4);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(settings);
    layout->addWidget(m_interfaceBox);

    connect(m_prioritization, &QCheckBox::clicked, this, &CHomeDlg::OnPrioritizationClicked);
    connect(m_teaming, &QCheckBox::clicked, this, &CHomeDlg::OnTeamingClicked);
    connect(m_profiles, QOverload<int>::of(&QComboBox::activated), this, &CHomeDlg::OnProfileSelected);
    connect(m_teamingProfiles, QOverload<int>::of(&QComboBox::activated), this, &CHomeDlg::OnTeamingProfileSelected);
    connect(&m_policyWatch, &CPolicyWatch::policyChanged, this, &CHomeDlg::OnPolicyChanged);

    // Owned by the host's window when it gave one.
    if (parent) {
        winId();
        if (QWindow *owner = QWindow::fromWinId(reinterpret_cast<WId>(parent)))
            windowHandle()->setTransientParent(owner);
    }

    m_model->pushWindow(this);
    ReloadProfiles();
    UpdateView(true);
    m_policyWatch.start();
}

CHomeDlg::~CHomeDlg()
{
    m_model->homeWindowDestroyed(this);
}

void CHomeDlg::postRefresh(bool evenHidden, bool relayout)
{
    QMetaObject::invokeMethod(this, [this, evenHidden, relayout] { OnRefresh(evenHidden, relayout); },
                              Qt::QueuedConnection);
}

void CHomeDlg::sendRefresh(bool evenHidden, bool relayout)
{
    OnRefresh(evenHidden, relayout);
}

void CHomeDlg::showAndRaise()
{
    showNormal();
    raise();
    activateWindow();
}

bool CHomeDlg::isWindowVisible() const
{
    return isVisible();
}

void CHomeDlg::cancelWindow()
{
    reject();
}

void CHomeDlg::OnRefresh(bool evenHidden, bool relayout)
{
    if (evenHidden || isVisible())
        UpdateView(relayout);
}

void CHomeDlg::ReloadProfiles()
{
    m_updating = true;
    m_profiles->clear();
    m_prioritization->setEnabled(!m_model->prioritizationLocked());
    const bool policy = m_model->policyProfilesInForce() && !m_model->policyList().isEmpty()
        && !m_model->policyList().profiles().first().name.isEmpty();
    if (policy) {
        m_profiles->addItem(m_model->policyList().profiles().first().name);
        m_profiles->setEnabled(false);
        m_profileCaption->setText(tr("Policy profile"));
        m_teaming->setEnabled(false);
    } else {
        m_profileCaption->setText(tr("Profile"));
        m_teaming->setEnabled(true);
        m_profiles->setEnabled(m_model->prioritizationOn());
    }
    for (const CProfileHelper *list : {&m_model->defaultList(), &m_model->userList()}) {
        for (const BvlProfile &p : list->profiles())
            m_profiles->addItem(p.name);
    }
    m_updating = false;
}

void CHomeDlg::UpdateView(bool relayout)
{
    m_updating = true;
    if (relayout)
        ReloadProfiles();
    m_updating = true;
    m_prioritization->setChecked(m_model->prioritizationOn());
    m_teaming->setChecked(m_model->teamingOn());
    m_teamingProfiles->setCurrentIndex(qBound(0, m_model->teamingProfile(), 2));
    int current = -1;
    for (int i = 0; i < m_profiles->count() && current < 0; ++i) {
        if (AsciiCase::equal(m_profiles->itemText(i), m_model->currentProfile()))
            current = i;
    }
    m_profiles->setCurrentIndex(current);
    const int shown = qMin(m_model->interfaces().size(), kMaxInterfaceRows);
    for (int i = 0; i < kMaxInterfaceRows; ++i) {
        const bool used = i < shown;
        m_rowName[i]->setVisible(used);
        m_rowIn[i]->setVisible(used);
        m_rowOut[i]->setVisible(used);
        m_rowInCaption[i]->setVisible(used);
        m_rowOutCaption[i]->setVisible(used);
        if (!used)
            continue;
        const BvlInterface &itf = m_model->interfaces().at(i);
        m_rowName[i]->setText(itf.name);
        m_rowIn[i]->setText(QStringLiteral("%1 Kbps").arg(itf.inKbps));
        m_rowOut[i]->setText(QStringLiteral("%1 Kbps").arg(itf.outKbps));
    }
    m_interfaceBox->setVisible(shown > 0);
    if (relayout)
        adjustSize();
    m_updating = false;
}

void CHomeDlg::OnPrioritizationClicked()
{
    if (m_updating)
        return;
    const HRESULT result = m_model->setPrioritization(!m_model->prioritizationOn());
    m_prioritization->setChecked(m_model->prioritizationOn());
    m_profiles->setEnabled(m_model->prioritizationOn() && !m_model->policyProfilesInForce());
    if (result == S_OK)
        m_model->callHostCallback();
}

void CHomeDlg::OnTeamingClicked()
{
    if (m_updating)
        return;
    m_model->setTeaming(!m_model->teamingOn());
    m_model->callHostCallback();
}

void CHomeDlg::OnProfileSelected(int index)
{
    if (m_updating || index < 0)
        return;
    // Nothing changed (a profile the policy does not allow): nothing to tell the host.
    if (m_model->setActiveProfile(m_profiles->itemText(index)) == S_OK)
        m_model->callHostCallback();
    else
        UpdateView(false);
}

void CHomeDlg::OnTeamingProfileSelected(int index)
{
    if (m_updating || index < 0)
        return;
    m_model->setTeamingProfile(index);
    m_model->callHostCallback();
}

void CHomeDlg::OnPolicyChanged()
{
    m_model->readPolicy();
    ReloadProfiles();
    UpdateView(false);
    m_model->callHostCallback();
}
