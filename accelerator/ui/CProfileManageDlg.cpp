/*
 * Lets the user pick a profile, edit its description and its three rule grids, and save, copy,
 * rename, delete or create profiles through the model. OnInitDialog builds fonts, controls,
 * buttons and grids in that order and then loads the current profile through selectProfile, which
 * later selections use too. m_pProfile points at the model's own record, m_bReadOnly says whether
 * it may be changed and m_bModified whether the fields hold unsaved edits; OnUpdateButtons derives
 * the button states from these. The fields are copied into a record only by Save and Copy, and the
 * commands do nothing while busy.
 */
#include "CProfileManageDlg.h"

#include "BvlStrings.h"
#include "CCustomComboBox.h"
#include "CInputTransDialog.h"
#include "CMainControl.h"
#include "CMessageDlg.h"
#include "CMessageTransDialog.h"
#include "CProfileManageGrids.h"
#include "CRegHelper.h"
#include "CVEdit.h"
#include "winWidget.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTimer>

// The manager's pictures live in the static widget library: registered before the first look-up.
static void registerManagerPictures()
{
    // The static local runs the lambda on the first call only, so opening the manager again does
    // not register twice. Q_INIT_RESOURCE cannot be used inside a namespace, so this function has
    // to stay outside the anonymous one below.
    static const bool done = [] {
        Q_INIT_RESOURCE(BvlProfileManage);
        return true;
    }();
    Q_UNUSED(done)
}

namespace {

const QString kPosX = QStringLiteral("ProfileManage_x");
const QString kPosY = QStringLiteral("ProfileManage_y");
const QColor kTitleText(0xEC, 0xF0, 0xE5);
const QColor kTabCurrent(0x73, 0x97, 0x06);
const QColor kTabOther(0x66, 0x66, 0x66);
const QColor kLabel(0xAF, 0xCC, 0x57);
const QColor kListBack(0x8E, 0xA4, 0x4E);
const QColor kTabBack(0xF5, 0xF9, 0xEC);
constexpr int kChinese = 2052;

// Selected and unselected picture of each tab.
const int kTabIcons[3][2] = {{1058, 1060}, {1054, 1055}, {1056, 1057}};

// The layout of dialog 22003 (853 x 546, on frame 1073).
const QRect kLabelProfileRect(22, 66, 96, 28);
// Right edges line up at x 830: 120 + 710 for the description, 712 + 118 for New and 748 + 82 for
// Close. A change to one of them needs the others changed too.
const QRect kProfilesRect(120, 66, 262, 28);
const QRect kRenameRect(390, 61, 70, 38);
const QRect kNewRect(712, 62, 118, 36);
const QRect kLabelDescriptionRect(22, 108, 96, 30);
const QRect kDescriptionRect(120, 106, 710, 34);
const QRect kGridRect(6, 209, 841, 276);
const int kTabTop = 168;
// Tabs start 170 apart. A tab's picture takes 25 pixels and its caption begins at 30 and is 136
// wide, so it ends at 166 and leaves 4 pixels before the next tab.
const int kTabLeft[3] = {22, 192, 362};
const int kTabCaptionWidth = 136;
const int kButtonTop = 497;
const int kButtonLeft[4] = {472, 564, 656, 748}; // Save, Copy, Delete, Close
const QSize kButtonSize(82, 30);

// Rename's width by interface language.
int renameWidth(quint16 language)
{
    switch (language) {
    case 1029: case 1032: case 1036: case 1040: case 1044: case 2070:
        return 85;
    case 1031:
        return 95;
    case 1043:
        return 90;
    case 1045: case 1049: case 1055:
        return 105;
    default:
        return 70;
    }
}

// The manager created last, or null when there is none; the constructor sets it and the destructor
// clears it.
CProfileManageDlg *g_current = nullptr;
// Shared by all managers and looked up at each request, so a chooser set while a manager is open
// takes effect at once. While it is empty, the ordinary file dialog is used.
CProfileManageDlg::FileChooser g_fileChooser;

QFont fontOf(const QFont &face, int pixels, int weight)
{
    QFont f = face;
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

// Works on a copy of the widget's palette, so its other colours stay as they are. WindowText is
// the role a QLabel draws its text with.
void setTextColour(QWidget *w, const QColor &colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, colour);
    w->setPalette(pal);
}

} // namespace

const QSize CProfileManageDlg::kSize(853, 546);

CProfileManageDlg::CProfileManageDlg(CTranslucentDialog *frame)
    : CStandardDialog(IDD, kSize, QColor(0x5D, 0x7C, 0x17), 0x18, frame)
{
    registerManagerPictures();
    g_current = this;
}

CProfileManageDlg::~CProfileManageDlg()
{
    // Cleared only if it still points here: a manager created later keeps its own entry when this
    // one goes.
    if (g_current == this)
        g_current = nullptr;
    CMainControl::instance()->popWindow(this);
}

CProfileManageDlg *CProfileManageDlg::current()
{
    return g_current;
}

void CProfileManageDlg::setFileChooser(FileChooser chooser)
{
    g_fileChooser = std::move(chooser);
}

// ---- opening -------------------------------------------------------------------------------------

void CProfileManageDlg::OnInitDialog()
{
    CStandardDialog::OnInitDialog();
    CMainControl *model = CMainControl::instance();
    model->pushWindow(this);

    // Flattens the table to index tab * 2 + state, with state 0 for the selected picture and 1 for
    // the other. Tab 1 selected is index 2, tab 2 unselected is index 5. createControls and
    // selectTab use the same formula.
    for (int t = 0; t < 3; ++t)
        for (int s = 0; s < 2; ++s)
            m_tabImages[t * 2 + s] = CImageResource::Pixmap(kTabIcons[t][s], CImageResource::Icon).scaled(25, 26);
    setWindowTitle(LoadResString(22105));
    loadTitleIcon(1049);
    m_band = CImageResource::Pixmap(1032, CImageResource::Bitmap);

    // Heights are cell heights of the dialog font: 18 is 15 pixels, 22 is 18, 17 is 14.
    const bool chinese = model->uiLanguage() == kChinese;
    // The slots are 0 for the bottom row of buttons, 1 for the fields and tab captions, 2 for New,
    // 3 for the two labels and 4 for Rename. They must be filled before createControls and
    // prepareButtons, which hand them out.
    const QFont face = font();
    m_fonts[0] = chinese ? fontOf(face, 14, QFont::DemiBold) : fontOf(face, 15, QFont::Medium);
    m_fonts[1] = fontOf(face, 15, QFont::Normal);
    m_fonts[2] = fontOf(face, 18, QFont::Bold);
    m_fonts[3] = fontOf(face, 14, QFont::Normal);
    m_fonts[4] = fontOf(face, 14, chinese ? QFont::DemiBold : QFont::Medium);

    createControls();
    prepareButtons();

    m_cbProfiles->SetBackColor(kListBack);
    m_cbProfiles->SetTextColor(Qt::white);
    m_cbProfiles->SetArrowColor(Qt::white);
    QPalette field = m_cbProfiles->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        field.setColor(role, Qt::white);
    m_cbProfiles->setPalette(field);
    m_edDescription->setFont(m_fonts[1]);
    m_edDescription->RecalcFrame();

    restorePosition();

    m_grids = new CProfileManageGrids(this);
    // The placeholders are indexed programs, addresses, content, but createGrids takes the content
    // one first. On failure the base OnCancel is called directly, which skips this class's
    // question about edits and the storing of the position.
    if (!m_grids->createGrids(m_placeholder[2], m_placeholder[0], m_placeholder[1])) {
        // Cancelled once the frame's loop runs: ending it before it started would leave it open.
        QTimer::singleShot(0, this, [this] { CStandardDialog::OnCancel(); });
        return;
    }
    m_grids->setMessageShower([](int id) { CMessageTransDialog::Show(LoadResString(id), CMessageDlg::MSGKIND_ERROR); });
    // The choice between the two choosers is made inside the lambda, when a file is asked for, not
    // when the lambda is installed.
    m_grids->setFileChooser([this](const QString &filter) {
        return g_fileChooser ? g_fileChooser(this, filter)
                             : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    });
    connect(m_grids, &CProfileManageGrids::modified, this, &CProfileManageDlg::setModified);
    struct Adder
    {
        ReportGrid *grid;
        BvlRuleKind kind;
        int command;
        int text;
    };
    // Each grid gets one action that adds a row of its own kind. With ActionsContextMenu, Qt
    // builds the grid's context menu from its actions, so no menu code is needed.
    for (const Adder &a : {Adder{m_grids->programGrid(), RULE_APP, ID_ADD_PROGRAM, BvlStringId::ManagerAddProgram},
                           Adder{m_grids->addressGrid(), RULE_URL, ID_ADD_ADDRESS, BvlStringId::ManagerAddAddress},
                           Adder{m_grids->contentGrid(), RULE_CONTENT_TYPE, ID_ADD_CONTENT, BvlStringId::ManagerAddContent}}) {
        auto *action = new QAction(LoadResString(a.text), a.grid);
        action->setObjectName(QString::number(a.command));
        // Copied out of the table entry, because the lambdas run long after this loop and its
        // temporary entries are gone.
        const BvlRuleKind kind = a.kind;
        connect(action, &QAction::triggered, this, [this, kind] {
            if (!busy())
                m_grids->addRule(kind);
        });
        a.grid->addAction(action);
        a.grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        // The content grid is left with the context menu only; its header gets no adding column.
        if (kind == RULE_CONTENT_TYPE)
            continue;
        // A press on the last header column (the add mark) adds a row.
        ReportGrid *grid = a.grid;
        connect(grid->horizontalHeader(), &QHeaderView::sectionPressed, this, [this, grid, kind](int section) {
            if (section == grid->columnCountOf() - 1 && grid->isVisible() && !busy())
                m_grids->addRule(kind);
        });
    }

    fillProfileList();
    // Gives -1 if the current profile is not in the list; OnProfileSelected then returns without
    // loading anything. It is called by hand because setCurrentIndex does not emit the activated
    // signal it is connected to.
    const int entry = m_cbProfiles->findText(model->currentProfile(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_cbProfiles->setCurrentIndex(entry);
    OnProfileSelected();
    OnUpdateButtons();
}

void CProfileManageDlg::createControls()
{
    m_labelProfile = new QLabel(LoadResString(BvlStringId::ManagerProfileLabel), this);
    m_labelProfile->setObjectName(QString::number(IDC_LABEL_PROFILE));
    m_labelProfile->setGeometry(kLabelProfileRect);
    m_labelDescription = new QLabel(LoadResString(BvlStringId::ManagerDescriptionLabel), this);
    m_labelDescription->setObjectName(QString::number(IDC_LABEL_DESCRIPTION));
    m_labelDescription->setGeometry(kLabelDescriptionRect);
    for (QLabel *l : {m_labelProfile, m_labelDescription}) {
        l->setFont(m_fonts[3]);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setTextColour(l, kLabel);
    }

    m_cbProfiles = new CCustomComboBox(this, IDC_PROFILES);
    m_cbProfiles->setGeometry(kProfilesRect);
    m_cbProfiles->setFont(m_fonts[1]);
    // activated comes only from a choice by the user. The commands below can therefore add, remove
    // and select entries without each step loading a profile and asking about unsaved edits.
    connect(m_cbProfiles, QOverload<int>::of(&QComboBox::activated), this, [this] { OnProfileSelected(); });
    m_cbProfiles->installEventFilter(this);

    m_edDescription = new CVEdit(this, IDC_DESCRIPTION);
    m_edDescription->setGeometry(kDescriptionRect);
    m_edDescription->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: #666666;"
                                                  " border: 1px solid #C9D8A0; padding: 0 6px; }"));
    // textChanged is also emitted when selectProfile fills the field, so OnDescriptionChanged has
    // to check m_bLoading.
    connect(m_edDescription, &QLineEdit::textChanged, this, [this] { OnDescriptionChanged(); });
    m_edDescription->installEventFilter(this);

    const int captions[3] = {BvlStringId::ManagerTabPrograms, BvlStringId::ManagerTabAddresses,
                             BvlStringId::ManagerTabContent};
    const int captionIds[3] = {IDC_TAB_PROGRAMS, IDC_TAB_ADDRESSES, IDC_TAB_CONTENT};
    const int pictureIds[3] = {IDC_PICTURE_PROGRAMS, IDC_PICTURE_ADDRESSES, IDC_PICTURE_CONTENT};
    for (int t = 0; t < 3; ++t) {
        m_tabPicture[t] = new QLabel(this);
        m_tabPicture[t]->setObjectName(QString::number(pictureIds[t]));
        m_tabPicture[t]->setGeometry(kTabLeft[t], kTabTop, 25, 26);
        m_tabPicture[t]->setPixmap(m_tabImages[t * 2 + (t == 0 ? 0 : 1)]);
        m_tabCaption[t] = new QLabel(LoadResString(captions[t]), this);
        m_tabCaption[t]->setObjectName(QString::number(captionIds[t]));
        m_tabCaption[t]->setGeometry(kTabLeft[t] + 30, kTabTop, kTabCaptionWidth, 26);
        m_tabCaption[t]->setFont(m_fonts[1]);
        m_tabCaption[t]->setCursor(Qt::PointingHandCursor);
        setTextColour(m_tabCaption[t], t == 0 ? kTabCurrent : kTabOther);
        // A QLabel has no click signal: eventFilter sees the press and turns it into selectTab.
        m_tabCaption[t]->installEventFilter(this);
    }

    const int placeholderIds[3] = {IDC_GRID_PROGRAMS, IDC_GRID_ADDRESSES, IDC_GRID_CONTENT};
    for (int g = 0; g < 3; ++g) {
        m_placeholder[g] = new QWidget(this);
        m_placeholder[g]->setObjectName(QString::number(placeholderIds[g]));
        m_placeholder[g]->setGeometry(kGridRect);
    }
}

void CProfileManageDlg::prepareButtons()
{
    const quint16 language = CMainControl::instance()->uiLanguage();

    m_btnNew = new CImageButton(LoadResString(BvlStringId::ManagerNew), this, IDC_NEW);
    m_btnNew->setGeometry(kNewRect);
    m_btnNew->setFont(m_fonts[2]);
    m_btnNew->m_bKeepSize = true;
    m_btnNew->SetSize(QSize(36, 36));
    m_btnNew->m_crBack = m_btnNew->m_crBorder = QColor(0xF1, 0x9F, 0x00);
    m_btnNew->m_crBackPressed = QColor(0xE0, 0x94, 0x00);
    for (int bitmap : {1034, 1038, 1035})
        m_btnNew->AddBitmap(bitmap);
    // Offsets of the picture and the caption inside New, which depend on the interface language; a
    // language not listed below keeps this pair.
    QPoint image(26, 10), text(25, 0);
    switch (language) {
    case 2052: case 1028:
        image = QPoint(23, 10), text = QPoint(33, 0);
        break;
    case 1036:
        image = QPoint(23, 10), text = QPoint(38, 0);
        break;
    case 1041: case 1049:
        image = QPoint(13, 10), text = QPoint(33, 0);
        break;
    default:
        break;
    }
    m_btnNew->SetImagePos(image.x(), image.y());
    m_btnNew->m_ptText = text;
    m_btnNew->m_crText = Qt::white;
    m_btnNew->m_bCustomText = true;
    m_btnNew->m_bRounded = true;
    connect(m_btnNew, &QAbstractButton::clicked, this, &CProfileManageDlg::OnNewProfile);

    // Each row holds the address of the member that keeps the button, so one loop can create all
    // four, store them and connect each to its command. The order must match kButtonLeft.
    struct Plain
    {
        CImageButton **button;
        int id;
        int text;
        void (CProfileManageDlg::*slot)();
    };
    const Plain plain[4] = {{&m_btnSave, IDC_SAVE, BvlStringId::ManagerSave, &CProfileManageDlg::OnSave},
                            {&m_btnCopy, IDC_COPY, BvlStringId::ManagerCopy, &CProfileManageDlg::OnCopyProfile},
                            {&m_btnDelete, IDC_DELETE, BvlStringId::ManagerDelete, &CProfileManageDlg::OnDeleteProfile},
                            {&m_btnClose, IDC_CLOSE, BvlStringId::ButtonClose, &CProfileManageDlg::OnCancel}};
    for (int i = 0; i < 4; ++i) {
        auto *b = new CImageButton(LoadResString(plain[i].text), this, plain[i].id);
        b->setGeometry(QRect(QPoint(kButtonLeft[i], kButtonTop), kButtonSize));
        PrepareButton(b, m_fonts[0]);
        *plain[i].button = b;
        connect(b, &QAbstractButton::clicked, this, plain[i].slot);
    }

    m_btnRename = new CImageButton(LoadResString(BvlStringId::ManagerRename), this, IDC_RENAME);
    m_btnRename->setGeometry(kRenameRect);
    m_btnRename->SetSizeCentered(QSize(renameWidth(language), 38));
    m_btnRename->setFont(m_fonts[4]);
    for (int icon : {1077, 1077, 1077, 1078})
        m_btnRename->AddIcon(icon);
    m_btnRename->m_ptImage = QPoint(4, 11);
    m_btnRename->m_ptText = QPoint(16, 0);
    m_btnRename->m_crText = QColor(0x93, 0xAE, 0x4F);
    m_btnRename->m_bCustomText = true;
    connect(m_btnRename, &QAbstractButton::clicked, this, &CProfileManageDlg::OnRenameProfile);
}

void CProfileManageDlg::restorePosition()
{
    CRegHelper *reg = CRegHelper::Instance();
    if (!reg->OpenKey(QString()))
        return;
    // All bits set marks a value that is missing. Both coordinates must be there for the position
    // to count as stored; with only one of them m_bStoredPosition is false.
    const quint32 absent = 0xFFFFFFFFu;
    const quint32 x = reg->GetDword(QString(), kPosX, absent);
    const quint32 y = reg->GetDword(QString(), kPosY, absent);
    m_bStoredPosition = x != absent && y != absent;
    // The frame then centres itself and carries this dialog along: on screen its place wins.
}

void CProfileManageDlg::storePosition()
{
    CRegHelper *reg = CRegHelper::Instance();
    if (!reg->OpenKey(QString()))
        return;
    const QPoint corner = mapToGlobal(QPoint(0, 0));
    // The registry value is unsigned, and a screen to the left of or above the main one gives
    // negative coordinates. They keep their bit pattern: -8 is stored as 4294967288.
    reg->SetDword(QString(), kPosX, quint32(qint32(corner.x())));
    reg->SetDword(QString(), kPosY, quint32(qint32(corner.y())));
}

void CProfileManageDlg::fillProfileList()
{
    const CMainControl *model = CMainControl::instance();
    m_cbProfiles->clear();
    // A policy profile in force goes first and the box is disabled, so the user cannot switch to
    // another entry. An unnamed one adds no entry but still disables the box.
    if (model->policyProfilesInForce() && !model->policyList().isEmpty()) {
        const QString name = model->policyList().profiles().first().name;
        if (!name.isEmpty())
            m_cbProfiles->addItem(name);
        m_cbProfiles->setEnabled(false);
    }
    for (const BvlProfile &p : model->defaultList().profiles())
        m_cbProfiles->addItem(p.name);
    for (const BvlProfile &p : model->userList().profiles())
        m_cbProfiles->addItem(p.name);
}

// ---- loading a profile ---------------------------------------------------------------------------

void CProfileManageDlg::selectProfile(const BvlProfile *profile, bool readOnly)
{
    // Asked while the old profile and its edits are still in place, since saving needs both. Only
    // Yes saves; No and Escape alike let the new profile replace the edits.
    if (m_bModified) {
        const int answer = CMessageTransDialog::Show(LoadResString(22066), CMessageDlg::MSGKIND_QUESTION);
        if (answer == IDYES)
            saveLeftEdits();
    }
    // Keeps the description's textChanged from counting as an edit while the fields are filled.
    // setModified, which the grids call, does not check it, so m_bModified is also cleared once
    // loading is done.
    m_bLoading = true;
    for (ReportGrid *grid : {m_grids->programGrid(), m_grids->addressGrid(), m_grids->contentGrid()})
        if (grid->isEditing())
            grid->endEdit(true);
    m_pProfile = profile;
    m_bReadOnly = readOnly;
    if (!profile) {
        // With no profile, an empty one is shown, so that no rules of the former profile stay in
        // the grids.
        m_grids->showProfile(BvlProfile());
        m_edDescription->clear();
    } else {
        m_edDescription->setText(profile->description);
        m_grids->showProfile(*profile);
        // A profile without content rules still gets one row in that grid. The row counts as part
        // of loading, not as an edit, because the flag is cleared below.
        if (profile->contentTypeRules.isEmpty())
            m_grids->addRule(RULE_CONTENT_TYPE);
    }
    for (ReportGrid *grid : {m_grids->programGrid(), m_grids->addressGrid(), m_grids->contentGrid()}) {
        grid->clearSelection();
        grid->setCurrentIndex(QModelIndex());
    }
    m_bLoading = false;
    m_bModified = false;
    OnUpdateButtons();
}

void CProfileManageDlg::saveLeftEdits()
{
    // Save works only on a user profile, so edits made to a read-only one can be kept only as a
    // copy, for which the user is asked a name.
    if (m_bReadOnly || !m_pProfile)
        OnCopyProfile();
    else
        OnSave();
}

void CProfileManageDlg::OnProfileSelected()
{
    const int entry = m_cbProfiles->currentIndex();
    if (entry < 0)
        return;
    bool readOnly = false;
    // Entries hold only the name, so the record is looked up by it each time, and the model also
    // says whether it is read-only.
    const BvlProfile *profile = CMainControl::instance()->findProfileReadOnly(m_cbProfiles->itemText(entry), &readOnly);
    if (!profile)
        return;
    selectProfile(profile, readOnly);
    // Saving left edits as a copy moves the selection to the copy's new entry at the end. This
    // puts it back on the entry the user chose, whose profile is now shown.
    m_cbProfiles->setCurrentIndex(entry);
}

void CProfileManageDlg::OnDescriptionChanged()
{
    if (m_bLoading)
        return;
    setModified();
}

void CProfileManageDlg::setModified()
{
    m_bModified = true;
    OnUpdateButtons();
}

// ---- the commands --------------------------------------------------------------------------------

bool CProfileManageDlg::busy() const
{
    // While this is true the commands, the tab change, adding a rule and closing all return
    // without doing anything. It is false before the grids exist.
    return m_grids && m_grids->cellMessageShowing;
}

// Also null when no profile is loaded, since m_pProfile is null then, so a caller needs just one
// check before it writes to the record.
BvlProfile *CProfileManageDlg::editableProfile() const
{
    // A user profile: the model's own record, which this window edits in place.
    return m_bReadOnly ? nullptr : const_cast<BvlProfile *>(m_pProfile);
}

void CProfileManageDlg::finishEdits()
{
    if (!m_grids)
        return;
    for (ReportGrid *grid : {m_grids->programGrid(), m_grids->addressGrid(), m_grids->contentGrid()})
        if (grid && grid->isEditing())
            grid->endEdit();
}

bool CProfileManageDlg::reportSave(HRESULT hr)
{
    // Only S_OK passes; any other code, even another success code, is shown. The code is printed
    // as a signed decimal: 0x80070005 appears as -2147024891.
    if (hr == S_OK)
        return true;
    CMessageTransDialog::Show(QStringLiteral("%1,Hresult:%2").arg(LoadResString(22068)).arg(qint32(hr)),
                              CMessageDlg::MSGKIND_ERROR);
    return false;
}

void CProfileManageDlg::OnSave()
{
    if (busy())
        return;
    finishEdits();
    BvlProfile *profile = editableProfile();
    if (!profile)
        return;
    // The rules are collected into a temporary profile and copied over field by field, so the
    // record keeps its address, which m_pProfile relies on, and its name.
    BvlProfile collected;
    collected.name = profile->name;
    m_grids->collectRules(&collected, m_edDescription->text());
    profile->description = collected.description;
    profile->appRules = collected.appRules;
    profile->urlRules = collected.urlRules;
    profile->contentTypeRules = collected.contentTypeRules;
    CMainControl *model = CMainControl::instance();
    // The record is already changed here. If the write fails, m_bModified stays set, so Save
    // remains enabled for another try and closing still asks. The host is told only when the
    // profile saved is the one in use.
    if (reportSave(model->saveUserProfiles())) {
        m_bModified = false;
        if (profile->name == model->currentProfile())
            model->callHostCallback();
    }
    OnUpdateButtons();
}

void CProfileManageDlg::OnNewProfile()
{
    if (busy())
        return;
    finishEdits();
    CInputTransDialog input(1076, QString(), LoadResString(22047));
    if (input.exec() != IDOK)
        return;
    // Only the name is set. The input dialog ends with IDOK only for a name that is neither blank
    // nor taken, so it is not checked again.
    BvlProfile fresh;
    fresh.name = input.m_strResult;
    CMainControl *model = CMainControl::instance();
    const BvlProfile *stored = model->addUserProfile(fresh);
    selectProfile(stored, false);
    m_cbProfiles->addItem(stored->name);
    m_cbProfiles->setCurrentIndex(m_cbProfiles->count() - 1);
    m_bModified = false;
    // The profile stays in the list either way; a failed write is told, not hidden.
    reportSave(model->saveUserProfiles());
    m_cbProfiles->update();
    OnUpdateButtons();
}

void CProfileManageDlg::OnCopyProfile()
{
    if (busy())
        return;
    if (m_cbProfiles->currentIndex() < 0 || !m_pProfile)
        return;
    finishEdits();
    CInputTransDialog input(1076, m_pProfile->name, LoadResString(22047));
    if (input.exec() != IDOK)
        return;
    BvlProfile copy;
    // Taken from the fields, not from m_pProfile, so unsaved edits go into the copy while the
    // source record stays as it was.
    m_grids->collectRules(&copy, m_edDescription->text());
    copy.name = input.m_strResult;
    CMainControl *model = CMainControl::instance();
    const BvlProfile *stored = model->addUserProfile(copy);
    if (!reportSave(model->saveUserProfiles())) {
        // Not shown and not selected: it must not reach the file with a later save either.
        model->removeUserProfile(copy.name);
        return;
    }
    // The pointer is switched without selectProfile: the fields already show what was copied, and
    // selectProfile would ask about the edits that were just saved.
    m_pProfile = stored;
    m_bReadOnly = false;
    m_cbProfiles->addItem(stored->name);
    m_cbProfiles->setCurrentIndex(m_cbProfiles->count() - 1);
    m_bModified = false;
    m_cbProfiles->update();
    OnUpdateButtons();
}

void CProfileManageDlg::OnRenameProfile()
{
    if (busy())
        return;
    const int entry = m_cbProfiles->currentIndex();
    BvlProfile *profile = editableProfile();
    if (entry < 0 || !profile)
        return;
    finishEdits();
    CInputTransDialog input(1076, m_cbProfiles->itemText(entry), LoadResString(22047));
    if (input.exec() != IDOK)
        return;
    const QString name = input.m_strResult;
    CMainControl *model = CMainControl::instance();
    // Compared while the record still has its old name. After the assignment below the test would
    // no longer recognise the current profile, and the model would go on naming one that no longer
    // exists.
    if (profile->name == model->currentProfile())
        model->setCurrentProfileName(name);
    profile->name = name;
    // The new entry pushes the old one down to entry + 1, where it is removed, so the profile
    // keeps its place. For entry 2, the new name is at 2 and the old one is removed at 3.
    m_cbProfiles->insertItem(entry, name);
    m_cbProfiles->removeItem(entry + 1);
    m_cbProfiles->setCurrentIndex(entry);
    // The grids' edits are neither saved nor dropped by a rename: the modified flag stays.
    reportSave(model->saveUserProfiles());
    m_cbProfiles->update();
    OnUpdateButtons();
}

void CProfileManageDlg::OnDeleteProfile()
{
    if (busy())
        return;
    const int entry = m_cbProfiles->currentIndex();
    if (entry < 0 || !m_pProfile || m_bReadOnly)
        return;
    if (CMessageTransDialog::Show(LoadResString(22008), CMessageDlg::MSGKIND_QUESTION) != IDYES)
        return;
    CMainControl *model = CMainControl::instance();
    // A copy, because the name is still needed for the removal after the pointer to the record has
    // been dropped.
    const QString name = m_pProfile->name;
    m_pProfile = nullptr; // the record goes with the removal
    model->removeUserProfile(name);
    m_cbProfiles->removeItem(entry);
    m_cbProfiles->setCurrentIndex(m_cbProfiles->count() > 0 ? 0 : -1);
    // The edits belonged to the deleted profile. The flag must be cleared before the next profile
    // is loaded, or selectProfile would offer to save them.
    m_bModified = false;
    if (m_cbProfiles->currentIndex() >= 0)
        OnProfileSelected();
    else
        selectProfile(nullptr, false);
    reportSave(model->saveUserProfiles());
    m_cbProfiles->update();
    OnUpdateButtons();
}

void CProfileManageDlg::OnCancel()
{
    if (busy())
        return;
    // Done before the flag is read, so that a change reported by a closing cell editor still leads
    // to the question.
    finishEdits();
    if (m_bModified) {
        const int answer = CMessageTransDialog::Show(LoadResString(22066), CMessageDlg::MSGKIND_QUESTION);
        // Escape in the question keeps the manager open with its edits; No goes on and drops them.
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES)
            saveLeftEdits();
    }
    storePosition();
    CStandardDialog::OnCancel();
}

void CProfileManageDlg::OnUpdateButtons()
{
    // The buttons are made late in OnInitDialog; until then there is nothing to update.
    if (!m_btnSave)
        return;
    // A read-only profile leaves Save, Rename and Delete disabled even with edits, so Copy is the
    // way to keep them. Delete is also disabled for the profile in use. New, Copy and Close are
    // not touched here.
    const bool user = m_pProfile && !m_bReadOnly;
    m_btnSave->setEnabled(m_bModified && user);
    m_btnRename->setEnabled(user);
    m_btnDelete->setEnabled(user && m_pProfile->name != CMainControl::instance()->currentProfile());
}

// ---- tabs, focus, painting -----------------------------------------------------------------------

void CProfileManageDlg::selectTab(int tab)
{
    if (tab < 0 || tab > 2 || tab == m_nCurTab || !m_grids)
        return;
    if (busy())
        return;
    // An open cell editor belongs to the grid that is about to be hidden, so it is ended first.
    finishEdits();
    m_nCurTab = tab;
    // Same order as the tabs, so one index serves picture, caption and grid, and exactly one grid
    // ends up visible.
    ReportGrid *grids[3] = {m_grids->programGrid(), m_grids->addressGrid(), m_grids->contentGrid()};
    for (int t = 0; t < 3; ++t) {
        m_tabPicture[t]->setPixmap(m_tabImages[t * 2 + (t == tab ? 0 : 1)]);
        setTextColour(m_tabCaption[t], t == tab ? kTabCurrent : kTabOther);
        grids[t]->setVisible(t == tab);
    }
}

bool CProfileManageDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (int t = 0; t < 3; ++t) {
            if (watched == m_tabCaption[t]) {
                selectTab(t);
                // The press is used up here; the focus events below are only observed and go on to
                // the base class.
                return true;
            }
        }
    }
    if (event->type() == QEvent::FocusIn && m_grids && (watched == m_edDescription || watched == m_cbProfiles))
        m_grids->OnFieldFocus();
    return CStandardDialog::eventFilter(watched, event);
}

void CProfileManageDlg::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_hTitleIcon.isNull())
        p.drawPixmap(QRect(7, 9, 21, 19), m_hTitleIcon);
    p.setFont(m_fontTitle);
    p.setPen(kTitleText);
    // Both corners belong to the rectangle: at width 853 it runs from x 31 to 788, which is 758
    // pixels. A longer title is cut with an ellipsis and so stays clear of the right end of the
    // title bar.
    const QRect title(QPoint(31, 9), QPoint(width() - 65, 28));
    p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(m_fontTitle).elidedText(windowTitle(), Qt::ElideRight, title.width()));
    paintBand(p);
    // Drawn after the band, which would otherwise cover it. The labels are child widgets and paint
    // later, so their pictures appear on this background.
    for (QLabel *picture : m_tabPicture)
        if (picture)
            p.fillRect(picture->geometry(), kTabBack);
}

void CProfileManageDlg::paintBand(QPainter &p)
{
    if (m_band.isNull())
        return;
    // The band starts at y 154 and is 55 high, so it ends at 209, where the grids begin. The
    // scaled picture is kept and made anew only when the size changes, as smooth scaling at every
    // paint would be wasteful.
    const QSize size(width() - 13, 55);
    if (m_bandScaled.size() != size)
        m_bandScaled = m_band.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    p.drawPixmap(6, 154, m_bandScaled);
}
