/*
 * Shows a profile's program, web address and content type rules in three grids, lets the user edit
 * them, and turns the rows back into a profile. createGrids() must succeed first, because it makes
 * the grids, the columns and the choice lists that the rows share. showProfile() then replaces the
 * rows, addRule() appends to them, and collectRules() reads them back, dropping program and
 * address rows without a usable target. Grid signals lead to the handlers here, which announce
 * edits through modified().
 */
#include "CProfileManageGrids.h"

#include "AsciiCase.h"
#include "BvlStrings.h"
#include "CAppHelper.h"
#include "CConfig.h"
#include "UrlOpener.h"

#include <QFileDialog>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

// These are positions in m_images, so createGrids() has to put the drawn pictures there in this
// order; program icons follow from position 3. Position 0 is also what getIconIndex() answers for
// an unknown icon.
constexpr int kImageDefaultProgram = 0; // icon 22019
constexpr int kImageRemove = 1;         // icon 1022
constexpr int kImageAdd = 2;            // icon 1026

QPixmap drawImage(int which)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (which == kImageDefaultProgram) {
        p.setPen(QColor(QStringLiteral("#5a6b82")));
        p.setBrush(QColor(QStringLiteral("#dfe6ee")));
        p.drawRect(2, 3, 12, 10);
        p.fillRect(3, 4, 11, 2, QColor(QStringLiteral("#5a6b82")));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(which == kImageRemove ? QStringLiteral("#c0392b") : QStringLiteral("#2e8b57")));
        p.drawEllipse(1, 1, 14, 14);
        // The white bar alone makes the minus sign of the remove picture; the add picture gets a
        // second, upright bar that turns it into a plus.
        p.fillRect(4, 7, 8, 2, Qt::white);
        if (which == kImageAdd)
            p.fillRect(7, 4, 2, 8, Qt::white);
    }
    return pixmap;
}

// Tries the name as a theme icon first and then as a file. The result can be a null pixmap, which
// callers must test for before adding it to the image list.
QPixmap iconPixmap(const QString &icon)
{
    QIcon i = QIcon::fromTheme(icon);
    if (i.isNull())
        i = QIcon(icon);
    return i.isNull() ? QPixmap() : i.pixmap(16, 16);
}

// The values are the priorities stored in the rules, from 3 for the highest down to 0 for low. The
// content type grid leaves low out, so its choices end at 1.
std::shared_ptr<ReportChoices> priorityChoices(bool withLow)
{
    auto c = std::make_shared<ReportChoices>();
    c->mode = ReportChoices::ChooseOnly;
    c->choices = {{LoadResString(22054), 3}, {LoadResString(22056), 2}, {LoadResString(22058), 1}};
    if (withLow)
        c->choices.append({LoadResString(22060), 0});
    return c;
}

std::shared_ptr<ReportChoices> dscpChoices()
{
    auto c = std::make_shared<ReportChoices>();
    c->mode = ReportChoices::AlsoTyping;
    c->choices = {{QStringLiteral("DEFAULT"), 0}, {QStringLiteral("Expedited Forwarding-EF"), 46}};
    const char *const af[] = {"-AF11", "-AF12", "-AF13", "-AF21", "-AF22", "-AF23",
                              "-AF31", "-AF32", "-AF33", "-AF41", "-AF42", "-AF43"};
    // Runs parallel to af, so both arrays must keep the same order and length. Each value is 8
    // times the first digit plus 2 times the second: AF23 is 16 + 6 = 22. The class selectors
    // below are plain multiples of 8, so CS5 is 40.
    const int afValues[] = {10, 12, 14, 18, 20, 22, 26, 28, 30, 34, 36, 38};
    for (int i = 0; i < 12; ++i)
        c->choices.append({LoadResString(22117) + QLatin1String(af[i]), afValues[i]});
    for (int i = 1; i <= 7; ++i)
        c->choices.append({LoadResString(22119) + QStringLiteral("-CS%1").arg(i), 8 * i});
    return c;
}

ReportGrid::Column column(const QString &header, int width, bool fixed = false,
                          std::shared_ptr<ReportChoices> choices = nullptr)
{
    ReportGrid::Column c;
    c.header = header;
    c.width = width;
    c.fixed = fixed;
    c.choices = std::move(choices);
    return c;
}

// Takes position 0 in each grid while staying invisible, so the columns the user sees start at 1.
// The item numbers used further down count this column.
ReportGrid::Column kindColumn()
{
    ReportGrid::Column c = column(QString(), 0, true);
    c.visible = false;
    c.sortable = false;
    return c;
}

// The add picture belongs to the header only; whether a click in a cell removes its row is decided
// by that cell's own icon in OnGridItemClick().
ReportGrid::Column removeColumn()
{
    ReportGrid::Column c = column(QString(), 10);
    c.headerIcon = kImageAdd;
    c.sortable = false;
    return c;
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// The last segment of a path ("\" and "/" both separate), as PathFindFileNameW gives it.
QString fileNamePart(const QString &path)
{
    // A path that ends in a separator gives an empty name, and one without separators comes back
    // whole.
    int i = path.size();
    while (i > 0 && !isSeparator(path.at(i - 1)))
        --i;
    return path.mid(i);
}

// Splits a program path into drive + folder (refPath, no trailing separator) and file name with
// extension (target); a drive over 2 characters or a folder, name or extension over 255 gives
// nothing.
bool splitProgramPath(const QString &path, QString *refPath, QString *target)
{
    // For "C:\Tools\app.exe" the drive is "C:", the folder "\Tools\", the name "app" and the
    // extension ".exe", which leaves refPath as "C:\Tools" and target as "app.exe". A path without
    // a drive letter simply has an empty drive.
    const QString drive = path.size() >= 2 && path.at(1) == QLatin1Char(':') ? path.left(2) : QString();
    const QString rest = path.mid(drive.size());
    const QString file = fileNamePart(rest);
    const QString folder = rest.left(rest.size() - file.size());
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    const QString name = dot >= 0 ? file.left(dot) : file;
    const QString ext = dot >= 0 ? file.mid(dot) : QString();
    if (folder.size() > 255 || name.size() > 255 || ext.size() > 255) {
        refPath->clear();
        target->clear();
        return false;
    }
    QString ref = drive + folder;
    // Stops at the drive, so "C:\app.exe" gives "C:" as its refPath.
    while (ref.size() > drive.size() && isSeparator(ref.back()))
        ref.chop(1);
    *refPath = ref;
    *target = file;
    // A path without a file name also counts as a failure, although refPath has been filled by
    // then, so callers should go by the return value.
    return !file.isEmpty();
}

bool sameAz(const QString &a, const QString &b)
{
    return AsciiCase::toLower(a) == AsciiCase::toLower(b);
}

} // namespace

CProfileManageGrids::CProfileManageGrids(QObject *parent)
    : QObject(parent)
    , m_programChoices(std::make_shared<ReportChoices>())
    , m_contentChoices(std::make_shared<ReportChoices>())
{
    // The registration is a single slot: constructing another instance later takes it over from
    // this one.
    IRuleGridOwner::setCurrent(this);
}

CProfileManageGrids::~CProfileManageGrids()
{
    // Clears the slot only while it still names this object, so that destroying an older instance
    // does not unregister a newer one.
    if (IRuleGridOwner::current() == this)
        IRuleGridOwner::setCurrent(nullptr);
}

// The new grid takes over the placeholder's parent, name, position and size. The placeholder is
// hidden rather than deleted, so two widgets then carry the same object name.
ReportGrid *CProfileManageGrids::makeGrid(QWidget *placeholder)
{
    auto *grid = new ReportGrid(placeholder->parentWidget());
    grid->setObjectName(placeholder->objectName());
    grid->setGeometry(placeholder->geometry());
    placeholder->hide();
    QFont font = grid->font();
    font.setPixelSize(14); // cell height 17
    grid->setFont(font);
    grid->setStyleSheet(QStringLiteral("QTableView{background:#F5F9EC;gridline-color:#EDEDED;color:black;}"
                                       "QHeaderView::section{color:#999999;}"));
    grid->setFocusPolicy(Qt::StrongFocus);
    grid->show();
    connect(grid, &ReportGrid::valueChanged, this, &CProfileManageGrids::OnGridValueChanged);
    connect(grid, &ReportGrid::checkToggled, this, &CProfileManageGrids::OnGridChecked);
    return grid;
}

bool CProfileManageGrids::createGrids(QWidget *contentPlaceholder, QWidget *programPlaceholder,
                                      QWidget *addressPlaceholder)
{
    // Checked before anything is built, so a failed call leaves no half-made set of grids.
    if (!contentPlaceholder || !programPlaceholder || !addressPlaceholder)
        return false;
    m_contentGrid = makeGrid(contentPlaceholder);
    m_programGrid = makeGrid(programPlaceholder);
    m_addressGrid = makeGrid(addressPlaceholder);
    // The content type grid is left out because it has no remove column and no links.
    connect(m_programGrid, &ReportGrid::cellClicked, this, &CProfileManageGrids::OnGridItemClick);
    connect(m_addressGrid, &ReportGrid::cellClicked, this, &CProfileManageGrids::OnGridItemClick);
    connect(m_addressGrid, &ReportGrid::linkClicked, this, &CProfileManageGrids::OnAddressHyperlink);

    // The icon positions in m_iconIndex refer to the old image list, so they are cleared together
    // with it. buildProgramChoices() appends program icons to m_images, which is why the grids
    // receive the list only afterwards.
    m_images = {drawImage(kImageDefaultProgram), drawImage(kImageRemove), drawImage(kImageAdd)};
    m_iconIndex.clear();
    buildProgramChoices();
    m_programGrid->setImages(m_images);
    m_addressGrid->setImages(m_images);
    m_contentChoices->mode = ReportChoices::ChooseOnly;
    m_contentChoices->choices.clear();
    for (const CConfig::Entry &e : CConfig::instance()->entries())
        m_contentChoices->choices.append({e.displayName, e.key});
    addColumns();
    m_contentGrid->hide();
    m_addressGrid->hide();
    return true;
}

// The program choices: every catalogue entry (its icon added to the image list), the browse
// choice last; first goes before the catalogue's entries.
void CProfileManageGrids::buildProgramChoices(const QList<ReportChoices::Choice> &first)
{
    // The list is refilled inside the same shared object, so rows that already hold the pointer
    // are not left with a separate, older list.
    m_programChoices->mode = ReportChoices::ChooseOnly;
    m_programChoices->choices = first;
    CAppHelper *apps = CAppHelper::Instance();
    if (!apps->discovered())
        apps->Discover();
    QList<CAppHelper::ListedApp> listed;
    apps->ListApps(&listed);
    for (const CAppHelper::ListedApp &app : qAsConst(listed)) {
        if (!app.app)
            continue;
        // Programs passed in first are skipped here by path, otherwise they would be listed twice.
        bool present = false;
        for (const ReportChoices::Choice &c : first)
            present = present || c.value.toString() == app.app->path;
        if (present)
            continue;
        m_programChoices->choices.append({app.name, app.app->path});
        // Programs with the same icon name share one picture. An icon that cannot be loaded is not
        // recorded, so getIconIndex() falls back to 0 for it.
        if (!app.app->icon.isEmpty() && !m_iconIndex.contains(app.app->icon)) {
            const QPixmap pixmap = iconPixmap(app.app->icon);
            if (!pixmap.isNull()) {
                m_images.append(pixmap);
                m_iconIndex.insert(app.app->icon, m_images.size() - 1);
            }
        }
    }
    // The browse choice carries an invalid QVariant where the others carry a program path.
    m_programChoices->choices.append({LoadResString(22070), QVariant()});
}

// The order of these calls fixes the item numbers used as literals in targetOf(), OnGridChecked(),
// OnGridItemClick(), OnBrowseProgram() and collectRules(). In the program grid 1 is enabled, 2
// priority, 3 CPU, 4 DSCP, 5 and 6 the in and out limits, 7 the program and 8 remove; the target
// is item 4 in the address grid and item 3 in the content grid. Inserting or moving a column means
// changing them all.
void CProfileManageGrids::addColumns()
{
    m_programGrid->addColumn(kindColumn());
    m_programGrid->addColumn(column(LoadResString(22005), 70, true));
    m_programGrid->addColumn(column(LoadResString(22006), 70, true, priorityChoices(true)));
    m_programGrid->addColumn(column(LoadResString(22116), 20));
    m_programGrid->addColumn(column(QStringLiteral("DSCP"), 40, false, dscpChoices()));
    m_programGrid->addColumn(column(LoadResString(22122), 40));
    m_programGrid->addColumn(column(LoadResString(22121), 40));
    m_programGrid->addColumn(column(LoadResString(22125), 90));
    m_programGrid->addColumn(removeColumn());

    m_addressGrid->addColumn(kindColumn());
    m_addressGrid->addColumn(column(LoadResString(22005), 90, true));
    m_addressGrid->addColumn(column(LoadResString(22006), 100, true, priorityChoices(true)));
    m_addressGrid->addColumn(column(LoadResString(22116), 20));
    m_addressGrid->addColumn(column(LoadResString(22126), 135));
    m_addressGrid->addColumn(removeColumn());

    m_contentGrid->addColumn(kindColumn());
    m_contentGrid->addColumn(column(LoadResString(22005), 90, true));
    m_contentGrid->addColumn(column(LoadResString(22006), 100, true, priorityChoices(false)));
    m_contentGrid->addColumn(column(LoadResString(22127), 135));
}

QString CProfileManageGrids::rowText(BvlRuleKind kind)
{
    return LoadResString(kind == RULE_APP ? RuleGridStrings::RowApp
                         : kind == RULE_URL ? RuleGridStrings::RowUrl
                                            : RuleGridStrings::RowContent);
}

// Address rows get no choice list. Callers add all their rows first and then call populate() once
// on the grid.
void CProfileManageGrids::addRow(ReportGrid *grid, BvlRuleKind kind, const BvlProfileRule &rule)
{
    auto *record = new CProfileRecord(rowText(kind), kind, rule,
                                      kind == RULE_APP ? m_programChoices
                                      : kind == RULE_CONTENT_TYPE ? m_contentChoices
                                                                  : nullptr);
    grid->addRecord(record);
}

// Rows follow the order of the profile's rule lists. Unlike addRule(), this does not emit
// modified(), since loading a profile is not an edit.
void CProfileManageGrids::showProfile(const BvlProfile &profile)
{
    for (ReportGrid *grid : {m_programGrid.data(), m_addressGrid.data(), m_contentGrid.data()})
        while (grid->recordCount() > 0)
            grid->removeRecord(0);
    for (const BvlProfileRule &r : profile.appRules)
        addRow(m_programGrid, RULE_APP, r);
    for (const BvlProfileRule &r : profile.urlRules)
        addRow(m_addressGrid, RULE_URL, r);
    for (const BvlProfileRule &r : profile.contentTypeRules)
        addRow(m_contentGrid, RULE_CONTENT_TYPE, r);
    for (ReportGrid *grid : {m_programGrid.data(), m_addressGrid.data(), m_contentGrid.data()})
        grid->populate();
}

void CProfileManageGrids::addRule(BvlRuleKind kind)
{
    BvlProfileRule rule;
    // Content types are added as a pair, video and audio, both at normal priority 1. The other
    // kinds start as one row with highest priority 3 and no target; collectRules() drops that row
    // if it is never filled in.
    if (kind == RULE_CONTENT_TYPE) {
        rule.priority = 1;
        for (const char *key : {"video", "audio"}) {
            rule.target = QLatin1String(key);
            addRow(m_contentGrid, RULE_CONTENT_TYPE, rule);
        }
        m_contentGrid->populate();
        m_contentGrid->selectRow(m_contentGrid->recordCount() - 1);
    } else {
        rule.priority = 3;
        ReportGrid *grid = kind == RULE_APP ? m_programGrid : m_addressGrid;
        addRow(grid, kind, rule);
        grid->populate();
        grid->selectRow(grid->recordCount() - 1);
    }
    emit modified();
}

// The casts rely on the cell classes that sit at these positions for each kind of row. For a
// program the result is the full path, which isDuplicateTarget() cuts down to the file name
// itself.
QString CProfileManageGrids::targetOf(const CProfileRecord *record)
{
    switch (record->kind()) {
    case RULE_APP:
        return static_cast<const CProfileTargetAppRecordItem *>(record->item(7))->path();
    case RULE_URL:
        return record->item(4)->text();
    default:
        return static_cast<const CProfileTargetContentRecordItem *>(record->item(3))->key();
    }
}

bool CProfileManageGrids::isDuplicateTarget(ReportGrid *grid, int row, const QString &value)
{
    const auto *self = static_cast<const CProfileRecord *>(grid->record(row));
    if (!self)
        return false;
    const bool program = self->kind() == RULE_APP;
    // Programs are compared by file name alone, so "C:\A\run.exe" and "D:\B\RUN.EXE" count as
    // duplicates. Addresses and content types are compared whole.
    const QString wanted = program ? fileNamePart(value) : value;
    for (int r = 0; r < grid->recordCount(); ++r) {
        const auto *other = static_cast<const CProfileRecord *>(grid->record(r));
        // The row being edited is skipped, so committing its own value again is no duplicate.
        if (r == row || other->kind() != self->kind())
            continue;
        const QString target = targetOf(other);
        // Rows that are still blank never clash with one another.
        if (target.isEmpty())
            continue;
        if (sameAz(program ? fileNamePart(target) : target, wanted))
            return true;
    }
    return false;
}

int CProfileManageGrids::getIconIndex(const QString &icon)
{
    return icon.isEmpty() ? 0 : m_iconIndex.value(icon, 0);
}

void CProfileManageGrids::showCellMessage(int stringId)
{
    // Without a message callback the text is dropped and only the refusal itself remains.
    if (m_showMessage)
        m_showMessage(stringId);
}

void CProfileManageGrids::postBrowseProgram(CProfileTargetAppRecordItem *cell)
{
    // As a posted message: the browse runs once the cell's commit has ended.
    QMetaObject::invokeMethod(this, [this, cell] { OnBrowseProgram(cell); }, Qt::QueuedConnection);
}

void CProfileManageGrids::OnGridValueChanged()
{
    emit modified();
}

void CProfileManageGrids::OnGridChecked(int row, int)
{
    auto *grid = qobject_cast<ReportGrid *>(sender());
    if (grid == m_programGrid) {
        // The limit cells in items 5 and 6 can be edited only while their own boxes are ticked.
        // Both are brought up to date whichever box of the row was toggled.
        if (ReportRecord *r = grid->record(row))
            for (int c : {5, 6})
                r->item(c)->setEditable(r->item(c)->checked());
    }
    emit modified();
}

void CProfileManageGrids::OnGridItemClick(int row, int column)
{
    auto *grid = qobject_cast<ReportGrid *>(sender());
    ReportRecord *r = grid ? grid->record(row) : nullptr;
    // The icon identifies a remove cell, so one handler serves column 8 of the program grid and
    // column 5 of the address grid. Column 7, the program cell, never removes a row whatever its
    // icon.
    if (!r || !r->item(column) || r->item(column)->GetCellIcon() != kImageRemove || column == 7)
        return;
    grid->removeRecord(row);
    grid->populate();
    emit modified();
}

void CProfileManageGrids::OnAddressHyperlink(int row, int column)
{
    ReportRecord *r = m_addressGrid->record(row);
    if (r && r->item(column))
        platform::openWebAddress(QStringLiteral("http://") + r->item(column)->text());
}

void CProfileManageGrids::OnFieldFocus()
{
    m_programGrid->clearSelection();
    m_addressGrid->clearSelection();
}

void CProfileManageGrids::OnBrowseProgram(CProfileTargetAppRecordItem *cell)
{
    // This runs from a queued call, and the row may have been removed in between. The pointer is
    // therefore only compared with the cells still in the grid, and is not used until one of them
    // matches.
    int row = -1;
    for (int r = 0; r < m_programGrid->recordCount(); ++r)
        if (m_programGrid->record(r)->item(7) == cell)
            row = r;
    if (row < 0)
        return; // the row went away meanwhile
    const QString filter = LoadResString(22072);
    // A chooser set in m_chooseFile replaces the standard file dialog; an empty answer from either
    // leaves the cell as it was.
    const QString file = m_chooseFile ? m_chooseFile(filter)
                                      : QFileDialog::getOpenFileName(m_programGrid, QString(), QString(), filter);
    if (file.isEmpty())
        return;
    const AppInfo *app = CAppHelper::Instance()->GetAppInfo(file);
    if (!app) {
        showCellMessage(22074);
        return;
    }
    // Checks the path from the program's AppInfo, not the chosen file's, because that is the one
    // stored in the cell below.
    if (isDuplicateTarget(m_programGrid, row, app->path)) {
        showCellMessage(RuleGridStrings::Duplicate);
        return;
    }
    // Both are set because targetOf() and collectRules() read the path, not the cell's text.
    cell->SetPath(app->path);
    cell->setText(app->path);
    if (!app->icon.isEmpty() && !m_iconIndex.contains(app->icon)) {
        const QPixmap pixmap = iconPixmap(app->icon);
        if (!pixmap.isNull()) {
            // The position is taken after the append, so it points at the new picture, and the
            // grid must be given the longer list before it can draw it.
            m_images.append(pixmap);
            m_iconIndex.insert(app->icon, m_images.size() - 1);
            m_programGrid->setImages(m_images);
            QString name = app->name;
            // Puts the browsed program at the top of the shared choice list, ahead of the
            // catalogue.
            buildProgramChoices({{name, app->path}});
        }
    }
    m_programGrid->viewport()->update();
    emit modified();
}

// Replaces the description and the three rule lists of the profile, and also changes the grids,
// since unusable rows are removed on the way. Other fields of the profile stay untouched.
void CProfileManageGrids::collectRules(BvlProfile *profile, const QString &description)
{
    profile->description = description;
    profile->appRules.clear();
    profile->urlRules.clear();
    profile->contentTypeRules.clear();
    // Goes from the last row to the first so that removing one does not shift the rows still to be
    // visited, while prepend() keeps the order on screen. With rows A, blank and C, C is
    // prepended, the blank row is removed and A goes in front, which gives A, C.
    for (int r = m_programGrid->recordCount() - 1; r >= 0; --r) {
        const ReportRecord *rec = m_programGrid->record(r);
        BvlProfileRule rule;
        if (!splitProgramPath(static_cast<const CProfileTargetAppRecordItem *>(rec->item(7))->path(), &rule.refPath,
                              &rule.target)) {
            m_programGrid->removeRecord(r);
            continue;
        }
        rule.priority = quint32(static_cast<const ReportNumberCell *>(rec->item(2))->value());
        rule.disabled = !rec->item(1)->checked();
        rule.dscp = quint32(static_cast<const ReportNumberCell *>(rec->item(4))->value());
        rule.procUse = rec->item(3)->checked() ? 1 : 0;
        const auto *in = static_cast<const CProfileBandWidthRecordItem *>(rec->item(5));
        const auto *out = static_cast<const CProfileBandWidthRecordItem *>(rec->item(6));
        // An unticked limit is stored as 0, whatever percentage its cell still holds.
        rule.inBw = in->checked() ? in->percent() : 0;
        rule.outBw = out->checked() ? out->percent() : 0;
        profile->appRules.prepend(rule);
    }
    for (int r = m_addressGrid->recordCount() - 1; r >= 0; --r) {
        const ReportRecord *rec = m_addressGrid->record(r);
        BvlProfileRule rule;
        rule.target = rec->item(4)->text();
        if (rule.target.isEmpty()) {
            m_addressGrid->removeRecord(r);
            continue;
        }
        rule.disabled = !rec->item(1)->checked();
        rule.priority = quint32(static_cast<const ReportNumberCell *>(rec->item(2))->value());
        rule.procUse = rec->item(3)->checked() ? 1 : 0;
        profile->urlRules.prepend(rule);
    }
    // No content type row is ever removed here, so this loop can run forwards and append.
    for (int r = 0; r < m_contentGrid->recordCount(); ++r) {
        const ReportRecord *rec = m_contentGrid->record(r);
        BvlProfileRule rule;
        rule.disabled = !rec->item(1)->checked();
        rule.target = static_cast<const CProfileTargetContentRecordItem *>(rec->item(3))->key();
        rule.priority = quint32(static_cast<const ReportNumberCell *>(rec->item(2))->value());
        profile->contentTypeRules.append(rule);
    }
    // Refreshes the grids once, after all removals are done.
    for (ReportGrid *grid : {m_programGrid.data(), m_addressGrid.data(), m_contentGrid.data()})
        grid->populate();
}
