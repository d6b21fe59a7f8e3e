/*
 * Runs the accelerator's home window: two switches, two drop-down lists and a row of rates for
 * each shown interface, all reflecting the state held by CMainControl. A user action goes to the
 * model first, then the affected controls are adjusted and the host callback is called. Refreshes
 * from outside arrive through postRefresh or sendRefresh and end in UpdateView; a policy change or
 * a visit to the profile manager goes through ReloadProfiles, which refills the list before it.
 * Closing only hides the window; releaseWindow ends its life, deferred while the profile manager
 * is running.
 */
#include "CHomeDlg.h"

#include "BvlStrings.h"
#include "CAppHelper.h"
#include "CCustomComboBox.h"
#include "CCustomGroupBox.h"
#include "CMainControl.h"
#include "CProfileManageTransDialog.h"
#include "CRegHelper.h"
#include "UrlOpener.h"
#include "winWidget.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <QWindow>

namespace {

const QColor kAreaBack(0xF1, 0xF7, 0xEC);
const QColor kRowText(0x8A, 0xA2, 0x07);
const QColor kCaptionText(0x8E, 0x8E, 0x8E);
constexpr int kToolTipMs = 32767;
constexpr int kRowTop = 250, kRowStep = 26, kRowHeight = 22;
const QString kHomeX = QStringLiteral("Home_x");
const QString kHomeY = QStringLiteral("Home_y");
const QString kHideTeaming = QStringLiteral("HideTeaming");

// Shared by all home windows of the process, so a second manager cannot be opened from another one
// either.
bool g_profileManagerOpen = false;

// Layout of template 22001 (294 pixels wide, the width of caption band 46021).
struct Place
{
    int id;
    QRect rect;
};
const Place kPrioritizationGroup{CHomeDlg::IDC_SECOND_GROUP, QRect(10, 40, 274, 116)};
const Place kPrioritizationSwitch{CHomeDlg::IDC_PRIORITIZATION, QRect(14, 58, 101, 56)};
const Place kManage{CHomeDlg::IDC_MANAGE, QRect(228, 63, 46, 46)};
const Place kProfileCaption{CHomeDlg::IDC_PROFILE_CAPTION, QRect(18, 122, 64, 25)};
const Place kProfile{CHomeDlg::IDC_PROFILE, QRect(86, 122, 188, 25)};
const Place kRatesGroup{CHomeDlg::IDC_RATES_GROUP, QRect(10, 166, 274, 84)};
const Place kTeamingSwitch{CHomeDlg::IDC_TEAMING, QRect(14, 184, 101, 56)};
const Place kTeamingCaption{CHomeDlg::IDC_TEAMING_CAPTION, QRect(124, 186, 150, 18)};
const Place kTeamingProfile{CHomeDlg::IDC_TEAMING_PROFILE, QRect(124, 206, 150, 25)};
// name, incoming caption, incoming, outgoing caption, outgoing: x and width
const int kRowColumns[5][2] = {{18, 76}, {96, 13}, {110, 78}, {190, 13}, {204, 74}};

QString languageName(quint16 language)
{
    // Other languages give an empty name, and FindHelpFile then relies on the system's UI
    // languages alone.
    switch (language) {
    case 2052:
        return QStringLiteral("zh-CN");
    case 1028:
        return QStringLiteral("zh-TW");
    case 1033:
        return QStringLiteral("en-US");
    default:
        return QString();
    }
}

} // namespace

// name, incoming rate, incoming caption, outgoing rate, outgoing caption
const int CHomeDlg::kRowIds[kRows][5] = {{22045, 22055, 22053, 22065, 22063},
                                         {22067, 22071, 22069, 22075, 22073},
                                         {22076, 22078, 22077, 22080, 22079}};

// The order matters: CreateControls makes the widgets that OnInitDialog fills, and the policy
// watch starts last, so a policy change cannot reach a half-built window.
CHomeDlg::CHomeDlg(CMainControl *model, void *parent)
    : CSkinDialog(IDD, SKIN_CLOSE | SKIN_MINIMIZE | SKIN_HELP | SKIN_ALT_ICONS | SKIN_ICON, 0, nullptr)
    , m_model(model)
    , m_policyWatch(CPolicyWatch::kDefaultIntervalMs, this)
{
    m_policyWatch.setObjectName(QStringLiteral("policyWatch"));
    setModal(false);
    setWindowIcon(QIcon(CImageResource::Pixmap(1024, CImageResource::Icon)));
    resize(kWidth, kRowTop + 24);
    setFixedWidth(kWidth);
    if (parent) {
        // Forces the native window to be created; before that windowHandle() is null and could not
        // be given the host's window as its transient parent.
        winId();
        if (QWindow *owner = QWindow::fromWinId(reinterpret_cast<WId>(parent)))
            windowHandle()->setTransientParent(owner);
    }
    m_focusTimer.setSingleShot(true);
    m_focusTimer.setInterval(kFocusDelayMs);
    connect(&m_focusTimer, &QTimer::timeout, this, &CHomeDlg::OnTimer);
    connect(&m_policyWatch, &CPolicyWatch::policyChanged, this, [this] { OnSettingChange(0, QStringLiteral("Policy")); });
    CreateControls();
    OnInitDialog();
    m_policyWatch.start();
}

CHomeDlg::~CHomeDlg()
{
    // Runs while the widget still exists, so pos() is valid; it does nothing when releaseWindow
    // has already stored the position.
    StorePosition();
    m_model->popWindow(this);
    m_model->homeWindowDestroyed(this);
}

bool CHomeDlg::ProfileManagerOpen()
{
    return g_profileManagerOpen;
}

void CHomeDlg::CreateControls()
{
    const auto place = [this](QWidget *w, const Place &p) {
        w->setObjectName(QString::number(p.id));
        w->setGeometry(p.rect);
    };
    m_secondGroup = new CCustomGroupBox(this);
    place(m_secondGroup, kPrioritizationGroup);
    m_secondGroup->setText(LoadResString(BvlStringId::GroupPrioritization));
    m_ratesGroup = new CCustomGroupBox(this);
    place(m_ratesGroup, kRatesGroup);
    m_ratesGroup->setText(LoadResString(BvlStringId::GroupTeaming));
    // The frames are siblings of the controls, not their parents, so they must lie at the bottom
    // of the stack to stay behind them.
    for (CCustomGroupBox *g : {m_secondGroup, m_ratesGroup})
        g->lower();

    m_prioritization = new CImageButton(this);
    place(m_prioritization, kPrioritizationSwitch);
    m_teaming = new CImageButton(this);
    place(m_teaming, kTeamingSwitch);
    m_manage = new CImageButton(this);
    place(m_manage, kManage);
    for (CImageButton *b : {m_prioritization, m_teaming, m_manage}) {
        // A mouse click does not move the focus to these buttons; only the Tab key does.
        b->setFocusPolicy(Qt::TabFocus);
        b->setCursor(Qt::PointingHandCursor);
        // Brings their tooltip events to eventFilter, which picks the text from the current state.
        b->installEventFilter(this);
    }

    m_profileCaption = new QLabel(this);
    place(m_profileCaption, kProfileCaption);
    m_teamingCaption = new QLabel(LoadResString(BvlStringId::TeamingModeCaption), this);
    place(m_teamingCaption, kTeamingCaption);
    m_profiles = new CCustomComboBox(this);
    place(m_profiles, kProfile);
    m_teamingProfiles = new CCustomComboBox(this);
    place(m_teamingProfiles, kTeamingProfile);

    for (int row = 0; row < kRows; ++row) {
        // Rows are 26 pixels apart: row 0 at 250, row 1 at 276, row 2 at 302.
        const int y = kRowTop + row * kRowStep;
        // In the order name, incoming caption, incoming, outgoing caption, outgoing.
        const int ids[5] = {kRowIds[row][0], kRowIds[row][2], kRowIds[row][1], kRowIds[row][4], kRowIds[row][3]};
        for (int c = 0; c < 5; ++c) {
            auto *label = new QLabel(this);
            label->setObjectName(QString::number(ids[c]));
            label->setGeometry(kRowColumns[c][0], y, kRowColumns[c][1], kRowHeight);
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            QPalette pal = label->palette();
            pal.setColor(QPalette::WindowText, kRowText);
            label->setPalette(pal);
            if (c == 1 || c == 3)
                label->setText(LoadResString(c == 1 ? BvlStringId::RateInCaption : BvlStringId::RateOutCaption));
            // Rows stay hidden until UpdateView knows how many interfaces there are.
            label->hide();
        }
        // The labels were made in screen order; looking them up by id stores them in the order of
        // kRowIds. So index 1 is the incoming rate and 3 the outgoing rate, with their captions at
        // 2 and 4.
        m_rows[row][0] = findChild<QLabel *>(QString::number(kRowIds[row][0]));
        for (int k = 1; k < 5; ++k)
            m_rows[row][k] = findChild<QLabel *>(QString::number(kRowIds[row][k]));
    }
    for (QLabel *l : {m_profileCaption, m_teamingCaption}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, kCaptionText);
        l->setPalette(pal);
    }

    connect(m_prioritization, &QAbstractButton::clicked, this, &CHomeDlg::OnPrioritizationClicked);
    connect(m_teaming, &QAbstractButton::clicked, this, &CHomeDlg::OnTeamingClicked);
    connect(m_manage, &QAbstractButton::clicked, this, &CHomeDlg::OnManageProfiles);
    // activated is emitted for a user's choice only, so filling a list or setting its index in
    // code does not run these handlers.
    connect(m_profiles, QOverload<int>::of(&QComboBox::activated), this, &CHomeDlg::OnProfileChanged);
    connect(m_teamingProfiles, QOverload<int>::of(&QComboBox::activated), this, &CHomeDlg::OnTeamingProfileChanged);
}

void CHomeDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    // Paired with popWindow in the destructor.
    m_model->pushWindow(this);
    SetCaptionIcon(1049);
    RestorePosition();
    setWindowTitle(LoadResString(BvlStringId::HomeTitle) + QStringLiteral(" Pro"));

    for (CImageButton *b : {m_prioritization, m_teaming}) {
        b->Init();
        b->SetSizeCentered(QSize(101, 56));
    }
    m_manage->Init();
    m_manage->SetSizeCentered(QSize(46, 46));
    for (int id : {1036, 1036, 1048})
        m_manage->AddIcon(id);

    m_profiles->setEnabled(m_model->prioritizationOn());
    m_teamingProfiles->setEnabled(m_model->teamingOn());

    m_rowFont = font();
    m_rowFont.setPixelSize(14); // cell height 17
    m_groupFont = m_rowFont;
    // 2052 is Simplified Chinese (see languageName), whose group captions get a heavier weight.
    m_groupFont.setWeight(m_model->uiLanguage() == 2052 ? QFont::DemiBold : QFont::Medium);

    for (int id : {BvlStringId::TeamingProfile0, BvlStringId::TeamingProfile1, BvlStringId::TeamingProfile2})
        m_teamingProfiles->addItem(LoadResString(id));
    for (CCustomComboBox *box : {m_profiles, m_teamingProfiles}) {
        box->setFont(m_rowFont);
        box->setFixedHeight(25);
        box->SetArrowColor(QColor(0x8A, 0xA2, 0x07));
        QPalette pal = box->palette();
        pal.setColor(QPalette::Text, kCaptionText);
        box->setPalette(pal);
    }
    // The position in this fixed list of three is itself the model's teaming profile number, in
    // both directions: OnTeamingProfileChanged passes the index straight back.
    m_teamingProfiles->setCurrentIndex(m_model->teamingProfile());
    for (CCustomGroupBox *g : {m_ratesGroup, m_secondGroup}) {
        g->setFont(m_groupFont);
        g->m_crFrame = QColor(0xD9, 0xEB, 0xD5);
        g->m_crCaptionBack = QColor(0xFE, 0xFF, 0xFC);
        g->m_crCaptionText = QColor(0x73, 0x97, 0x06);
    }
    for (QLabel *l : {m_profileCaption, m_teamingCaption})
        l->setFont(m_rowFont);
    for (auto &row : m_rows)
        for (QLabel *l : row)
            l->setFont(m_rowFont);

    // Comes after the fonts are set, because it ends in UpdateView, which shortens interface names
    // by the labels' font metrics.
    ReloadProfiles();
    m_focusTimer.start();
}

void CHomeDlg::RestorePosition()
{
    const quint32 x = CRegHelper::Instance()->GetDword(QString(), kHomeX, 0xFFFFFFFFu);
    const quint32 y = CRegHelper::Instance()->GetDword(QString(), kHomeY, 0xFFFFFFFFu);
    // 0xFFFFFFFF is the default asked for when no value is stored; if either coordinate has it,
    // the window is centred on the primary screen's work area.
    if (x == 0xFFFFFFFFu || y == 0xFFFFFFFFu) {
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect work = screen->availableGeometry();
            move(work.center() - QPoint(width() / 2, height() / 2));
        }
        return;
    }
    // Coordinates are stored as unsigned words; the cast brings negative ones back, so 4294967196
    // becomes -100, a place left of the primary screen.
    QPoint at{qint32(x), qint32(y)};
    // A screen that is gone: the nearest one that is there takes the window.
    const QList<QScreen *> screens = QGuiApplication::screens();
    QScreen *nearest = nullptr;
    qint64 best = -1;
    for (QScreen *s : screens) {
        const QRect g = s->geometry();
        // Distance to the screen on each axis, 0 inside its range. For a screen from 0 to 1919
        // across and a point at x = 2000, dx is 81; with dy = 0 the squared distance is 6561.
        const qint64 dx = at.x() < g.left() ? g.left() - at.x() : at.x() > g.right() ? at.x() - g.right() : 0;
        const qint64 dy = at.y() < g.top() ? g.top() - at.y() : at.y() > g.bottom() ? at.y() - g.bottom() : 0;
        const qint64 d = dx * dx + dy * dy;
        // The negative start value lets the first screen in; on a tie the earlier screen stays.
        if (best < 0 || d < best) {
            best = d;
            nearest = s;
        }
    }
    // A distance of 0 means the corner lies on a present screen, and the stored position is then
    // used unchanged.
    if (nearest && best > 0) {
        const QRect work = nearest->availableGeometry();
        // Pulls the whole window into the work area: with an area from 0 to 1919 and a width of
        // 294, x = 2000 becomes 1626. The qMax keeps the upper bound from falling below the lower
        // one when the window is larger than the area; it then starts at the left edge.
        at.setX(qBound(work.left(), at.x(), qMax(work.left(), work.right() - width() + 1)));
        at.setY(qBound(work.top(), at.y(), qMax(work.top(), work.bottom() - height() + 1)));
    }
    move(at);
}

void CHomeDlg::StorePosition()
{
    // Only the first call writes, whether it comes from releaseWindow or from the destructor.
    if (m_positionStored)
        return;
    m_positionStored = true;
    CRegHelper::Instance()->SetDword(QString(), kHomeX, quint32(qint32(pos().x())));
    CRegHelper::Instance()->SetDword(QString(), kHomeY, quint32(qint32(pos().y())));
}

void CHomeDlg::postRefresh(bool evenHidden, bool relayout)
{
    // Queued, so the caller returns at once and the refresh runs from the window's event loop.
    // With this as the context object, Qt drops the call if the window is destroyed first.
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

void CHomeDlg::releaseWindow()
{
    // The object may be deleted before this method returns, so the caller must not use the window
    // afterwards.
    StorePosition();
    hide();
    // Inside the profile manager's loop the window goes once that loop has returned.
    if (m_modalDepth > 0)
        m_releasePending = true;
    else
        delete this;
}

void CHomeDlg::accept()
{
    // Neither accept nor reject calls the base version: the dialog is merely hidden and can be
    // shown again with its controls intact.
    hide();
}

void CHomeDlg::reject()
{
    hide();
}

void CHomeDlg::closeEvent(QCloseEvent *event)
{
    CSkinDialog::closeEvent(event); // reject: hidden
}

void CHomeDlg::OnRefresh(bool evenHidden, bool relayout)
{
    if (evenHidden || isVisible())
        UpdateView(relayout);
}

int CHomeDlg::SelectComboText(CCustomComboBox *box, const QString &name)
{
    // Exact, case-sensitive match; the first hit is selected. Without a hit the selection stays as
    // it was and -1 tells the caller.
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i) == name) {
            box->setCurrentIndex(i);
            return i;
        }
    }
    return -1;
}

void CHomeDlg::ReloadProfiles()
{
    // Makes the two list handlers return early while the entries are being replaced.
    m_updating = true;
    m_profiles->clear();
    m_prioritization->setEnabled(!m_model->prioritizationLocked());
    // The emptiness test must come before first(), which may not be called on an empty list. A
    // first policy profile without a name counts as no policy here.
    const bool policy = m_model->policyProfilesInForce() && !m_model->policyList().isEmpty()
        && !m_model->policyList().profiles().first().name.isEmpty();
    if (policy) {
        m_profiles->addItem(m_model->policyList().profiles().first().name);
        // Under a policy the profile list and the teaming switch are locked, whatever the
        // prioritization state is.
        m_profiles->setEnabled(false);
        m_profileCaption->setText(LoadResString(BvlStringId::PolicyProfileCaption));
        m_teaming->setEnabled(false);
    } else {
        m_profileCaption->setText(LoadResString(BvlStringId::ProfileCaption));
        m_teaming->setEnabled(true);
        m_profiles->setEnabled(m_model->prioritizationOn());
    }
    m_teamingProfiles->setEnabled(m_model->teamingOn());
    // Default profiles come before the user's, so when a name occurs in both lists SelectComboText
    // finds the default entry.
    for (const CProfileHelper *list : {&m_model->defaultList(), &m_model->userList()})
        for (const BvlProfile &p : list->profiles())
            m_profiles->addItem(p.name);
    // When the current profile is not in the list, the model is asked to set one without a name
    // being given; the second selection is tried only if that succeeded, as the current name may
    // have changed.
    if (SelectComboText(m_profiles, m_model->currentProfile()) < 0 && m_model->setActiveProfile(QString(), false) == S_OK)
        SelectComboText(m_profiles, m_model->currentProfile());
    m_updating = false;
    UpdateView(true);
}

void CHomeDlg::UpdateView(bool relayout)
{
    m_prioritization->SetImageCount(0);
    m_teaming->SetImageCount(0);
    const bool hideTeaming = CRegHelper::Instance()->GetDword(QString(), kHideTeaming, 0) != 0;
    // The switches show their state by image: 1045 for on, 1046 for off.
    m_prioritization->AddIcon(m_model->prioritizationOn() ? 1045 : 1046);
    m_teaming->AddIcon(m_model->teamingOn() ? 1045 : 1046);

    const int n = m_model->interfaces().size();
    // Interfaces beyond the available rows are not shown, though n still counts them.
    for (int k = 0; k < kRows && k < n; ++k) {
        const BvlInterface &itf = m_model->interfaces().at(k);
        // A long name ends in an ellipsis; the whole name shows as the row's tooltip.
        QLabel *name = m_rows[k][0];
        name->setText(QFontMetrics(name->font()).elidedText(itf.name, Qt::ElideRight, name->width()));
        name->setToolTip(itf.name);
        m_rows[k][1]->setText(QStringLiteral("%1 Kbps").arg(itf.inKbps));
        m_rows[k][3]->setText(QStringLiteral("%1 Kbps").arg(itf.outKbps));
    }
    // Fills in a missing selection only; an existing one is left alone, so OnSettingChange has to
    // set the index itself.
    if (m_teamingProfiles->currentIndex() < 0)
        m_teamingProfiles->setCurrentIndex(m_model->teamingProfile());

    if (relayout) {
        for (int k = 0; k < kRows; ++k)
            for (QLabel *l : m_rows[k])
                l->setVisible(k < n);
        // The frame ends where the first unused row would start. With one interface that is 276,
        // giving a frame 276 - 166 = 110 high and a window of 300. With three or more, the last
        // row ends at 324 and 15 is added: 339 and 363.
        const int bottom = n == 0 ? m_rows[0][0]->y()
                           : n == 1 ? m_rows[1][0]->y()
                           : n == 2 ? m_rows[2][0]->y()
                                    : m_rows[2][0]->geometry().bottom() + 1 + 15;
        m_ratesGroup->resize(m_ratesGroup->width(), bottom - m_ratesGroup->y());
        m_ratesGroup->show();
        m_teaming->show();
        resize(width(), bottom + 24);
    }
    // Comes after the layout because it overrides it, and it applies even without relayout. The
    // window then ends at 166 + 7 = 173, above the teaming caption and list at 186 and 206, which
    // are thereby out of view.
    if (hideTeaming) {
        for (auto &row : m_rows)
            for (QLabel *l : row)
                l->hide();
        m_ratesGroup->hide();
        m_teaming->hide();
        resize(width(), m_ratesGroup->y() + 7);
    }
    InvalidateRates();
}

void CHomeDlg::InvalidateRates()
{
    for (auto &row : m_rows)
        for (int c : {0, 1, 3})
            update(row[c]->geometry());
}

void CHomeDlg::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintSkin(p);
    if (m_model->teamingOn()) {
        const QRect g = m_ratesGroup->geometry();
        // Tints the area from 5 pixels above the first row down to the frame, one pixel inside it
        // on the left, right and bottom. With one row this covers x 11 to 282 and y 245 to 274.
        p.fillRect(QRect(QPoint(g.left(), m_rows[0][0]->y() - 5), QPoint(g.right(), g.bottom())).adjusted(1, 0, -1, -1),
                   kAreaBack);
    }
}

void CHomeDlg::FocusClose()
{
    if (CImageButton *close = CaptionButton(ID_CLOSE))
        close->setFocus();
}

void CHomeDlg::OnTimer()
{
    m_focusTimer.stop();
    FocusClose();
}

void CHomeDlg::OnPrioritizationClicked()
{
    const HRESULT result = m_model->setPrioritization(!m_model->prioritizationOn());
    // Read back from the model rather than assumed, since a refused change leaves the old state; a
    // policy profile keeps the list locked even when prioritization is on.
    m_profiles->setEnabled(m_model->prioritizationOn() && !m_model->policyProfilesInForce());
    if (result == S_OK) // locked by the policy: nothing changed, nothing to tell the host
        m_model->callHostCallback();
    FocusClose();
}

void CHomeDlg::OnTeamingClicked()
{
    m_model->setTeaming(!m_model->teamingOn());
    m_teamingProfiles->setEnabled(m_model->teamingOn());
    m_model->callHostCallback();
    FocusClose();
}

void CHomeDlg::OnProfileChanged(int index)
{
    // An index below 0 means no entry is selected, so there is no name to pass on.
    if (m_updating || index < 0)
        return;
    // Nothing changed (a profile the policy does not allow): nothing to tell the host.
    if (m_model->setActiveProfile(m_profiles->itemText(index)) == S_OK)
        m_model->callHostCallback();
    else
        SelectComboText(m_profiles, m_model->currentProfile());
}

void CHomeDlg::OnTeamingProfileChanged(int index)
{
    if (m_updating || index < 0)
        return;
    m_model->setTeamingProfile(index);
    m_model->callHostCallback();
}

QString CHomeDlg::ToolTipText(int id) const
{
    // The text for on has the id right after the one for off, so the state is added as 0 or 1.
    if (id == IDC_PRIORITIZATION)
        return LoadResString(BvlStringId::PrioritizationTipOff + (m_model->prioritizationOn() ? 1 : 0));
    if (id == IDC_TEAMING)
        return LoadResString(BvlStringId::TeamingTipOff + (m_model->teamingOn() ? 1 : 0));
    if (id == IDC_MANAGE) {
        bool found = false;
        const QString text = LoadResString(BvlStringId::ManageTip, &found);
        return found ? text : QString();
    }
    return QString();
}

bool CHomeDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The text is chosen as the tooltip is about to show, so it matches the current state.
    if (event->type() == QEvent::ToolTip) {
        if (auto *b = qobject_cast<CImageButton *>(watched)) {
            // The object name is the numeric id given in CreateControls. A name that is no number
            // gives 0, for which ToolTipText has no text.
            const QString text = ToolTipText(b->objectName().toInt());
            if (!text.isEmpty())
                QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text, b, QRect(), kToolTipMs);
            // The event counts as handled even when there is no text, so the button's default
            // tooltip handling does not run.
            return true;
        }
    }
    return CSkinDialog::eventFilter(watched, event);
}

void CHomeDlg::OnSettingChange(quint32 flags, const QString &section)
{
    if (flags != 0 || section != QLatin1String("Policy"))
        return;
    // The policy is read first so that the reload shows its result, and the host is called last,
    // when model and window agree.
    m_model->readPolicy();
    ReloadProfiles();
    m_teamingProfiles->setCurrentIndex(m_model->teamingProfile());
    m_teamingProfiles->update();
    m_model->callHostCallback();
}

// Tries the window's own language first, then the UI languages in their given order, skipping
// repeats regardless of case. For the program /opt/app/host and language 2052 the first candidate
// is /opt/app/zh-CN/host.chm; an empty result means no file was found.
QString CHomeDlg::FindHelpFile(const QString &program, quint16 language, const QStringList &uiLanguages)
{
    if (program.isEmpty())
        return QString();
    const QFileInfo file(program + QStringLiteral(".chm"));
    QStringList languages;
    const QString own = languageName(language);
    if (!own.isEmpty())
        languages << own;
    for (const QString &l : uiLanguages)
        if (!l.isEmpty() && !languages.contains(l, Qt::CaseInsensitive))
            languages << l;
    for (const QString &l : qAsConst(languages)) {
        const QString path = file.absolutePath() + QLatin1Char('/') + l + QLatin1Char('/') + file.fileName();
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

void CHomeDlg::OnHelp()
{
    // The host program's file (the process's, not the library's).
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QString path = FindHelpFile(program, m_model->uiLanguage(), QLocale::system().uiLanguages());
    if (!path.isEmpty())
        platform::openLocalFile(path);
}

void CHomeDlg::OnManageProfiles()
{
    // The manager runs its own event loop, during which this slot could be entered again.
    if (g_profileManagerOpen)
        return;
    g_profileManagerOpen = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Discovery runs only if it has not been done yet, under the wait cursor.
    if (!CAppHelper::Instance()->discovered())
        CAppHelper::Instance()->Discover();
    QApplication::restoreOverrideCursor();
    // While this is above 0, releaseWindow only sets m_releasePending: deleting the window now
    // would destroy it beneath the running exec().
    ++m_modalDepth;
    // Catching here makes sure that the counter and the flag below are reset even when the dialog
    // throws.
    try {
        CProfileManageTransDialog frame(1073);
        frame.exec();
    } catch (...) {
    }
    --m_modalDepth;
    g_profileManagerOpen = false;
    if (m_releasePending && m_modalDepth == 0) {
        // Deferred because the button's clicked signal is still being delivered and the button is
        // a child of this window.
        deleteLater();
        return;
    }
    if (m_model->closing())
        return;
    // The lists may have been edited in the manager, so they are read again and the current
    // profile is selected anew.
    ReloadProfiles();
    FocusClose();
}
