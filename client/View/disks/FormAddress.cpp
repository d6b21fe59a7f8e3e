/*
 * Two address bars share one base that keeps the current folder, a history list with a position in
 * it, and a row of clickable folder crumbs; a separate search box sends out its text as a signal.
 * A crumb click or Home goes through navigate(), which records the folder, while Back, Next and
 * Refresh go through showPath(), which leaves the list as it is. Both clean the path with
 * normalise(), send it out through emitPath() or emitOrderSearch(), then rebuild the crumbs and
 * the arrows' state. The subclasses supply those steps and build the widgets, and must call
 * finishBar() once the buttons and the crumb layout exist.
 */
#include "FormAddress.h"

#include "ButtonSlots.h"
#include "LabelForAddress.h"
#include "MyLineEdit.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The name becomes the object name by which the bars' style sheets pick the button, so changing it
// loses the look. Equal minimum and maximum sizes pin the button, and finishBar() can read its
// width from maximumWidth() before any layout has run.
QPushButton *fixedButton(QWidget *parent, const char *name, QSize size)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMinimumSize(size);
    button->setMaximumSize(size);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Keeps what stands up to and including the last slash: "a/b/c.ma" gives "a/b/", and "a/b/" stays
// as it is. Without a slash lastIndexOf() gives -1 and the result is empty, so callers test for a
// slash first.
QString folderPart(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// ---- the common bar ------------------------------------------------------------------------------

AddressBarBase::AddressBarBase(QWidget *parent)
    : QWidget(parent)
{
}

// Called at the end of a subclass constructor, since it dereferences the four buttons and
// m_layoutRight. `spacing` is that of the row holding the arrows. The online bar reserves 20 + 20
// + 20 + 3 * 10 = 90 pixels, the project bar 28 + 28 + 20 + 0 = 76.
void AddressBarBase::finishBar(int spacing)
{
    connect(m_pushButtonRefresh, &QPushButton::clicked, this, &AddressBarBase::slotGetCurrent);
    connect(m_pushButtonPre, &QPushButton::clicked, this, &AddressBarBase::slotGetPre);
    connect(m_pushButtonNext, &QPushButton::clicked, this, &AddressBarBase::slotGetNext);
    connect(m_pushButtonHome, &QPushButton::clicked, this, &AddressBarBase::slotGoHome);
    // What the crumbs must leave to the buttons beside them.
    m_nReservedWidth = m_pushButtonRefresh->maximumWidth() + m_pushButtonPre->maximumWidth()
                       + m_pushButtonNext->maximumWidth() + 3 * spacing;
    m_layoutRight->setSpacing(5);
    m_layoutRight->setContentsMargins(0, 0, 0, 0);
    m_layoutRight->setAlignment(Qt::AlignLeft);
}

// Position -1 goes with an empty list, so the next folder recorded lands at index 0. The path has
// to go too: navigate() returns early for the folder already current, and going to that one again
// would leave the list empty.
void AddressBarBase::clearHistory()
{
    m_listHistory.clear();
    m_nPos = -1;
    m_strPath.clear();
}

// Stored folders end in a slash, and callers get them without it: "p/a/" comes back as "p/a". Only
// one slash is taken off.
QString AddressBarBase::getPath() const
{
    QString path = m_strPath;
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Goes to a folder as a new step. The signal leaves before m_strPath changes, so a directly
// connected receiver that calls getPath() still gets the folder before. An order search is
// recorded as a plain folder: its number is not kept, and Back to it sends the ordinary path
// signal.
void AddressBarBase::navigate(const QString &rawPath, const QString &filename, bool orderSearch, const QString &orderNum)
{
    const QString path = normalise(rawPath, Move::Record);
    // The signal goes out every time: a click on the folder shown lists it again.
    if (orderSearch)
        emitOrderSearch(path, orderNum);
    else
        emitPath(path, filename, Move::Record);
    // The folder already current adds no second entry, so Back never has to step through the same
    // folder twice in a row because of repeated clicks.
    if (path == m_strPath)
        return;
    m_strPath = path;
    // An empty path becomes current and clears the crumbs, but gets no history entry; the position
    // stays on the last real folder.
    if (path.isEmpty()) {
        clearLabels();
    } else {
        // Going somewhere new from the middle drops what lay ahead. With A, B, C and position 0,
        // going to D removes C and B, appends D and leaves A, D with position 1, again the last
        // index.
        while (m_listHistory.size() > m_nPos + 1)
            m_listHistory.removeLast();
        m_listHistory.append(path);
        ++m_nPos;
        clearLabels();
        updateLabels(path);
    }
    checkPos();
}

// Shows a folder without touching the list or the position; the arrows move the position
// themselves before they call this. A path shown directly through slotGetPath() is therefore no
// history step, and Back still counts from the last recorded position.
void AddressBarBase::showPath(const QString &rawPath)
{
    // `rawPath` can refer to a history entry or to m_strPath itself. It is read only here, before
    // the signal, because a receiver might change either of them.
    const QString path = normalise(rawPath, Move::Show);
    emitPath(path, QString(), Move::Show);
    m_strPath = path;
    clearLabels();
    updateLabels(path);
    checkPos();
}

// The position moves first, because checkPos() at the end of showPath() sets the arrows from it.
// The test covers both the first entry (0) and an empty list (-1).
void AddressBarBase::slotGetPre()
{
    if (m_nPos <= 0)
        return;
    --m_nPos;
    showPath(m_listHistory.at(m_nPos));
}

// With an empty list the position is -1, and 0 >= 0 returns before at() is reached.
void AddressBarBase::slotGetNext()
{
    if (m_nPos + 1 >= m_listHistory.size())
        return;
    ++m_nPos;
    showPath(m_listHistory.at(m_nPos));
}

// Refresh sends the current folder out again through showPath(), so it adds nothing to the
// history. The crumbs are rebuilt as well, now measured against the bar's present width.
void AddressBarBase::slotGetCurrent()
{
    showPath(m_strPath);
}

void AddressBarBase::checkPos()
{
    m_pushButtonNext->setEnabled(m_nPos + 1 < m_listHistory.size());
    m_pushButtonPre->setEnabled(m_nPos > 0);
}

// Builds the crumbs from the deepest folder up, putting each at the left end. For "p/a/b/" with
// the root "p/", it adds b and a separator, then a and a separator, and stops as "p/" is left. It
// only adds, so clearLabels() must run first. Each pass shortens the string by a slash or a name,
// so the loop ends even if the root is never met.
void AddressBarBase::updateLabels(const QString &path)
{
    m_nBarWidth = width();
    int used = 0;
    QString s = path;
    const QString root = rootFolder();
    while (!s.isEmpty()) {
        // The comparison is exact. After the first pass the remainder is empty or ends in a slash,
        // so a root without its slash would not stop the loop there.
        if (s == root)
            break;
        const int cut = s.lastIndexOf(QLatin1Char('/'));
        if (cut >= 0)
            s = s.left(cut);
        const QString name = s.mid(s.lastIndexOf(QLatin1Char('/')) + 1);
        auto *crumb = new LabelForAddress(true, this);
        crumb->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        crumb->setText(name);
        crumb->adjustSize();
        used += crumb->width();
        // The crumb carries its whole folder with the closing slash; without that, normalise()
        // would take the last name for a file and open the parent.
        crumb->path = s + QLatin1Char('/');
        crumb->fileName = name;
        // An exact fit still counts as room. At a width of 420 with 90 reserved, crumbs and
        // separators may take 330 pixels together. The deepest folder is tested first, so in a
        // very narrow bar it may itself be the "...".
        if (m_nBarWidth < used + m_nReservedWidth) {
            // No room for this folder: it stands as "..." and nothing shallower is shown.
            crumb->setText(QStringLiteral("..."));
            // The path set above stays on the shortened crumb, so it still stands for that one
            // folder. Leaving the loop here also means no separator goes in front of it.
            crumb->adjustSize();
            m_layoutRight->insertWidget(0, crumb);
            m_listLabels.prepend(crumb);
            connectCrumb(crumb);
            break;
        }
        m_layoutRight->insertWidget(0, crumb);
        m_listLabels.prepend(crumb);
        connectCrumb(crumb);
        // Takes the name off and leaves the slash before it, "p/a/b" becoming "p/a/", the form in
        // which the root is compared and the next pass starts.
        s.chop(name.size());
        auto *separator = new LabelForAddress(false, this);
        separator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        separator->setPixmap(QPixmap(QStringLiteral(":/resources/mainMenu/skydrive-address.png")));
        separator->adjustSize();
        used += separator->width();
        m_layoutRight->insertWidget(0, separator);
        m_listLabels.prepend(separator);
    }
    afterCrumbs();
}

// Hiding and leaving the layout happen at once, since the deletion waits for the event loop and
// the old crumbs would otherwise show among the new ones.
void AddressBarBase::clearLabels()
{
    while (!m_listLabels.isEmpty()) {
        LabelForAddress *label = m_listLabels.takeFirst();
        m_layoutRight->removeWidget(label);
        label->hide();
        // Later: a crumb may be removing itself from inside its own click.
        label->deleteLater();
    }
}

// ---- the online bar ------------------------------------------------------------------------------

FormAddress::FormAddress(QWidget *parent)
    : AddressBarBase(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FormAddress"));
    setWindowTitle(QStringLiteral("Form"));
    resize(420, 30);
    setMinimumHeight(30);
    setMaximumSize(16777215, 50);
    // The selectors go by object name, so the names given below are part of the look.
    setStyleSheet(QStringLiteral(
        "#m_pushButtonPre{background-image:url(:/resources/mainMenu/后退-static.png);}"
        "#m_pushButtonPre:hover{background-image:url(:/resources/mainMenu/后退-hover.png);}"
        "#m_pushButtonNext{background-image:url(:/resources/mainMenu/前进-static.png);}"
        "#m_pushButtonNext:hover{background-image:url(:/resources/mainMenu/前进-hover.png);}"
        "#m_pushButtonRefresh{background-image:url(:/resources/mainMenu/refresh_27.png);}"
        "#m_pushButtonRefresh:hover{background-image:url(:/resources/mainMenu/refresh_27_hover.png);}"
        "#m_pushButtonHome{color:#616f7d;border:0px;}"
        "#m_pushButtonHome:pressed{padding-top:0px;padding-left:0px;}"
        "#widget{border:1px solid #80a2ca;background:transparent;border-radius:3px;}"));
    auto *outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->setSpacing(10);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pushButtonPre = fixedButton(this, "m_pushButtonPre", QSize(20, 20));
    m_pushButtonNext = fixedButton(this, "m_pushButtonNext", QSize(20, 20));
    auto *field = new QWidget(this);
    field->setObjectName(QStringLiteral("widget"));
    field->setMinimumSize(350, 30);
    auto *inner = new QHBoxLayout(field);
    inner->setObjectName(QStringLiteral("horizontalLayout"));
    inner->setSpacing(0);
    inner->setContentsMargins(4, 0, 0, 0);
    m_pushButtonHome = new QPushButton(tr("自助网盘"), field);
    m_pushButtonHome->setObjectName(QStringLiteral("m_pushButtonHome"));
    m_pushButtonHome->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pushButtonHome->setMinimumWidth(55);
    m_pushButtonHome->setIconSize(QSize(19, 19));
    m_pushButtonHome->setCursor(Qt::PointingHandCursor);
    // Made without a parent; addLayout() below hands it to the inner row. It stays empty until
    // updateLabels() fills it.
    m_layoutRight = new QHBoxLayout();
    m_layoutRight->setObjectName(QStringLiteral("m_layoutRight"));
    m_pushButtonRefresh = fixedButton(field, "m_pushButtonRefresh", QSize(20, 20));
    inner->addWidget(m_pushButtonHome);
    inner->addLayout(m_layoutRight);
    inner->addStretch(1);
    inner->addWidget(m_pushButtonRefresh);
    outer->addWidget(m_pushButtonPre);
    outer->addWidget(m_pushButtonNext);
    outer->addWidget(field);

    finishBar(outer->spacing());
    checkPos();
}

// A last part without a closing slash counts as a file: "a/b" gives "a/". The bare root name gets
// its slash, which lets Home pass it as it is. Another name without a slash is kept when recorded,
// but becomes empty when shown.
QString FormAddress::normalise(const QString &path, Move move) const
{
    if (path.contains(QLatin1Char('/')))
        return folderPart(path);
    if (move == Move::Show)
        return QString();
    return path == m_strRootPath ? m_strRootPath + QLatin1Char('/') : path;
}

void FormAddress::emitPath(const QString &path, const QString &filename, Move move)
{
    if (move == Move::Record) {
        emit signalSetPath(path, filename);
        return;
    }
    // Shown again from the history: a folder just below the root names itself.
    const QStringList parts = path.split(QLatin1Char('/'));
    qDebug() << "history" << history() << "m_nPos:" << historyPos() << "m_strPath" << path;
    // Splitting "root/a/" gives "root", "a" and an empty part, three in all, so "a" is sent as the
    // name. "root/" gives two parts and "root/a/b/" four, and both send an empty name.
    emit signalSetPath(path, parts.size() == 3 ? parts.at(1) : QString());
}

void FormAddress::emitOrderSearch(const QString &path, const QString &orderNum)
{
    emit signalSendOrderNum(path, orderNum);
}

void FormAddress::connectCrumb(LabelForAddress *crumb)
{
    connect(crumb, &LabelForAddress::signalPathPressed, this, &FormAddress::slotSetPath);
}

void FormAddress::slotSetPath(QString strPath, int farmid, QString filename)
{
    Q_UNUSED(farmid)
    navigate(strPath, filename, false, QString());
}

void FormAddress::slotSearchByOrder(QString strPath, QString strOrderNum)
{
    navigate(strPath, QString(), true, strOrderNum);
}

void FormAddress::slotGetPath(QString strPath)
{
    showPath(strPath);
}

// The -1 has no effect, as slotSetPath() ignores its farm id. Going home is recorded like a crumb
// click.
void FormAddress::slotGoHome()
{
    slotSetPath(m_strRootPath, -1, QString());
}

// ---- the project bar -----------------------------------------------------------------------------

namespace {

// Replaces the button's own style sheet, so each call swaps the former picture. The borders set by
// name in the bar's sheet still apply.
void setPicture(QPushButton *button, const char *picture)
{
    button->setStyleSheet(QStringLiteral("background-image:url(%1)").arg(QString::fromUtf8(picture)));
}

} // namespace

FormAddress_offline::FormAddress_offline(QWidget *parent)
    : AddressBarBase(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FormAddress_offline"));
    setWindowTitle(QStringLiteral("Form"));
    resize(422, 30);
    setStyleSheet(QStringLiteral(
        "#m_pushButtonPre,#m_pushButtonNext{border:1px solid #c9d2e0;border-right:0px;}"
        "#m_pushButtonProjectNum{color:#6f7d95;font-size:12px;border:0px;background:#ffffff;}"
        "#widget{border:1px solid #c9d2e0;background:#ffffff;color:#6f7d95;}"
        "QLabel{color:#6f7d95;font-size:12px;}"));
    // The two arrows sit in a row widget with no spacing, so they touch each other and the field.
    // The Home button's object name differs from its member's name, and the style sheet selects it
    // by the object name.
    auto *top = new QVBoxLayout(this);
    top->setObjectName(QStringLiteral("verticalLayout"));
    top->setSpacing(0);
    top->setContentsMargins(0, 0, 0, 0);
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("widget_2"));
    top->addWidget(row);
    auto *outer = new QHBoxLayout(row);
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pushButtonPre = fixedButton(row, "m_pushButtonPre", QSize(28, 28));
    m_pushButtonNext = fixedButton(row, "m_pushButtonNext", QSize(28, 28));
    auto *field = new QWidget(row);
    field->setObjectName(QStringLiteral("widget"));
    field->setMinimumSize(350, 28);
    auto *inner = new QHBoxLayout(field);
    inner->setObjectName(QStringLiteral("horizontalLayout"));
    inner->setSpacing(3);
    inner->setContentsMargins(4, 0, 10, 0);
    m_pushButtonHome = new QPushButton(tr("线下项目"), field);
    m_pushButtonHome->setObjectName(QStringLiteral("m_pushButtonProjectNum"));
    m_pushButtonHome->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pushButtonHome->setMinimumWidth(55);
    m_pushButtonHome->setCursor(Qt::PointingHandCursor);
    auto *crumbs = new QWidget(field);
    crumbs->setObjectName(QStringLiteral("widget_addressoffline"));
    auto *crumbsLayout = new QHBoxLayout(crumbs);
    crumbsLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    crumbsLayout->setSpacing(0);
    crumbsLayout->setContentsMargins(0, 0, 0, 0);
    m_layoutRight = new QHBoxLayout();
    m_layoutRight->setObjectName(QStringLiteral("m_layoutRight"));
    crumbsLayout->addLayout(m_layoutRight);
    m_pushButtonRefresh = fixedButton(field, "m_pushButtonRefresh", QSize(20, 20));
    inner->addWidget(m_pushButtonHome);
    inner->addWidget(crumbs);
    inner->addStretch(1);
    inner->addWidget(m_pushButtonRefresh);
    outer->addWidget(m_pushButtonPre);
    outer->addWidget(m_pushButtonNext);
    outer->addWidget(field);

    finishBar(outer->spacing());
    setPicture(m_pushButtonRefresh, ":/resources/4.5.3/客户端新版界面-刷新.png");
    checkPos();
}

// Only stores the values. The Home button keeps its old text until updateLabels() next runs and
// calls afterCrumbs(), so set the project before going to its first folder.
void FormAddress_offline::setProjectInfo(const RecvProjectList_c &project)
{
    m_strProjectNum = project.PROJECT_SEQ_ID;
    m_nRenderType = project.RENDER_TYPE;
}

// Unlike the online bar, a path without a slash passes unchanged, whether it is recorded or shown
// again.
QString FormAddress_offline::normalise(const QString &path, Move) const
{
    return path.contains(QLatin1Char('/')) ? folderPart(path) : path;
}

void FormAddress_offline::emitPath(const QString &path, const QString &, Move)
{
    emit signalSetPath(path);
}

void FormAddress_offline::connectCrumb(LabelForAddress *crumb)
{
    connect(crumb, &LabelForAddress::signalPathPressed_offline, this, &FormAddress_offline::slotSetPath);
}

// Runs at the end of updateLabels(). The fixed width replaces the minimum of 55 from the
// constructor, so a short number makes the button narrower than that.
void FormAddress_offline::afterCrumbs()
{
    m_pushButtonHome->setText(m_strProjectNum);
    m_pushButtonHome->adjustSize();
    m_pushButtonHome->setFixedWidth(m_pushButtonHome->sizeHint().width());
}

// The base must run first, because the pictures are chosen from the enabled state it sets.
// isEnabled() is also false while a parent is disabled, which picks the grey picture too.
void FormAddress_offline::checkPos()
{
    AddressBarBase::checkPos();
    setPicture(m_pushButtonNext, m_pushButtonNext->isEnabled() ? ":/resources/4.5.3/客户端新版界面-6-前进.png"
                                                                : ":/resources/4.5.3/客户端新版界面-6-前进-置灰.png");
    setPicture(m_pushButtonPre, m_pushButtonPre->isEnabled() ? ":/resources/4.5.3/客户端新版界面-6-后退.png"
                                                              : ":/resources/4.5.3/客户端新版界面-6-后退-置灰.png");
}

void FormAddress_offline::slotSetPath(QString strPath)
{
    navigate(strPath, QString(), false, QString());
}

void FormAddress_offline::slotGetPath(QString strPath)
{
    showPath(strPath);
}

void FormAddress_offline::slotGoHome()
{
    // A Maya project's disk starts at its drive list, not at a folder.
    if (m_nRenderType == 1 && m_nFarmId == 0) {
        // Nothing else changes here: the path, the crumbs and the history stay as they were.
        emit singalBackToDriversList(m_strProjectNum);
        return;
    }
    // The slash makes this the same string as the project folder's path elsewhere; without it,
    // navigate() would take it for another folder and record it separately.
    slotSetPath(m_strProjectNum + QLatin1Char('/'));
}

// ---- the search box ------------------------------------------------------------------------------

FormSkyDriveSearch::FormSkyDriveSearch(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FormSkyDriveSearch"));
    setWindowTitle(QStringLiteral("Form"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The 120 of the line edit and the 30 of the button, with no spacing, fill the 150 exactly.
    setMinimumSize(150, 28);
    setMaximumSize(150, 28);
    setStyleSheet(QStringLiteral(
        "#m_lineEdit{border:1px solid #c9d2e0;background:transparent;border-right:0px;}"
        "#m_pushButton{background-repeat:no-repeat;background-color:transparent;background-position:center;"
        "border:1px solid #c9d2e0;border-left-width:0px;background-image:url(:/resources/4.5.3/客户端新版界面-搜索.png);}"
        "#m_pushButton:hover,#m_pushButton:pressed{background-image:url(:/resources/4.5.3/客户端新版界面-搜索-鼠标经过.png);}"));
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_lineEdit = new MyLineEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("m_lineEdit"));
    m_lineEdit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_lineEdit->setMinimumSize(120, 28);
    m_lineEdit->setMaximumSize(120, 28);
    m_lineEdit->setPlaceholderText(tr("搜索文件"));
    m_lineEdit->setMaxLength(50);
    m_pushButton = new QPushButton(this);
    m_pushButton->setObjectName(QStringLiteral("m_pushButton"));
    m_pushButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pushButton->setMinimumSize(30, 28);
    m_pushButton->setMaximumSize(30, 28);
    m_pushButton->setIconSize(QSize(25, 26));
    m_pushButton->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_lineEdit);
    layout->addWidget(m_pushButton);
    connectButtons(this, {{m_pushButton, &FormSkyDriveSearch::on_m_pushButton_clicked}});
}

// Sends the text as typed, empty text included, just as Return does.
void FormSkyDriveSearch::on_m_pushButton_clicked()
{
    emit signalSearch(0, m_lineEdit->text(), 0);
}

// Keys come here when the child with the focus leaves them unhandled, as Qt then offers them to
// the parent. Both the main Return key and the keypad's Enter start the search.
void FormSkyDriveSearch::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit signalSearch(0, m_lineEdit->text(), 0);
    // Every key ends here: none reaches the page.
    event->accept();
}
