/*
 * Collects local paths for a project's upload and hands them over with a web-disk folder. Paths
 * offered by the drop box are split into new, duplicate and missing ones: the new ones go into
 * m_localPaths and the visible list together, the others into a note. The target folder is joined
 * from a base path and a prefix and shown in a read-only box, from which the upload click reads it
 * back. The page adjusts its own minimum height to its content, so that the window around it grows
 * for a note and shrinks again afterwards.
 */
#include "FormUploadProjectFile.h"

#include "ButtonSlots.h"
#include "CommonFunc.h"
#include "DroppedPaths.h"
#include "PathDropBox.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const int kMinimumHeight = 390;

QTextEdit *textBox(QWidget *parent, const char *name)
{
    auto *box = new QTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLabel *caption(const QString &text, QWidget *parent, const char *name)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

// setupUi has to run first, since the connects need the boxes it creates. The prefix box is
// hidden, so it stays empty unless code fills it, and m_strPrefix with it.
FormUploadProjectFile::FormUploadProjectFile(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    m_lineEditUploadPath->setReadOnly(true);
    connect(m_textEditUploadFilePath, &QTextEdit::textChanged, this, &FormUploadProjectFile::slotTextEditUploadFilePathChanged);
    connect(m_textEditUploadFilePath, &PathDropBox::signalPathsOffered, this, &FormUploadProjectFile::slotPathsOffered);
    connect(m_textEditPrefixPath, &QTextEdit::textChanged, this, &FormUploadProjectFile::slotTextEditPrefixPathChanged);
    m_textEditUploadFilePath->setPlaceholderText(tr("将文件拖拽到下面方框之中即可"));
    m_textEditUploadFilePath->setAcceptRichText(false);
    m_textEditPrefixPath->hide();
    m_textEditUploadFileList->setReadOnly(true);
}

FormUploadProjectFile::~FormUploadProjectFile() = default;

void FormUploadProjectFile::setupUi()
{
    setObjectName(QStringLiteral("FormUploadProjectFile"));
    setWindowTitle(QStringLiteral("Form"));
    resize(500, 397);
    setMinimumSize(500, kMinimumHeight);
    // The last rule finds the note by the object name that addTextBoxes gives it; under another
    // name it would lose its red colour and small size.
    setStyleSheet(QStringLiteral("QLabel{margin-top:10px;color:#354052;font-size:14px;}"
                                 "QTextEdit{color:#354052;font-size:14px;}"
                                 "#m_labelDropNote{margin-top:2px;color:#d0021b;font-size:12px;}"));
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(7);
    verticalLayout->setContentsMargins(20, 10, 20, 10);
    addTextBoxes();
    addButtons();
    // The table takes the button pointers as they are now, so it has to come after addButtons.
    connectButtons(this, {
        {m_pushButtonFileUpload, &FormUploadProjectFile::on_m_pushButtonFileUpload_clicked},
        {m_pushButtonCancel, &FormUploadProjectFile::on_m_pushButtonCancel_clicked},
    });
}

void FormUploadProjectFile::addTextBoxes()
{
    // The cast is valid because setupUi has already installed a QVBoxLayout on the page. The boxes
    // then stand in the order they are added.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    m_labelCurrentProject = caption(tr("当前项目："), this, "m_labelCurrentProject");
    layout->addWidget(m_labelCurrentProject);
    layout->addWidget(caption(tr("上传文件："), this, "label_12"));
    m_textEditUploadFilePath = new PathDropBox(this);
    m_textEditUploadFilePath->setObjectName(QStringLiteral("m_textEditUploadFilePath"));
    m_textEditUploadFilePath->setFixedSize(460, 50);
    m_textEditUploadFilePath->setFrameShape(QFrame::StyledPanel);
    m_textEditUploadFilePath->setFrameShadow(QFrame::Sunken);
    layout->addWidget(m_textEditUploadFilePath);
    layout->addWidget(caption(tr("上传文件列表："), this, "label"));
    m_textEditUploadFileList = textBox(this, "m_textEditUploadFileList");
    m_textEditUploadFileList->setMinimumHeight(50);
    m_textEditUploadFileList->setMaximumSize(460, 50);
    layout->addWidget(m_textEditUploadFileList);
    // What a drop left out (twice taken, not on the disk); hidden while there is nothing to say.
    m_labelDropNote = caption(QString(), this, "m_labelDropNote");
    m_labelDropNote->setWordWrap(true);
    m_labelDropNote->hide();
    layout->addWidget(m_labelDropNote);
    m_textEditPrefixPath = textBox(this, "m_textEditPrefixPath");
    m_textEditPrefixPath->setMinimumHeight(40);
    m_textEditPrefixPath->setMaximumSize(460, 40);
    layout->addWidget(m_textEditPrefixPath);
    QLabel *pathCaption = caption(tr("上传路径：“上传路径”就是文件的网盘路径，请仔细核对，再点击上传！"), this, "label_13");
    pathCaption->setWordWrap(true);   // longer in other languages than the page is wide
    layout->addWidget(pathCaption);
    m_lineEditUploadPath = textBox(this, "m_lineEditUploadPath");
    m_lineEditUploadPath->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_lineEditUploadPath->setMinimumHeight(50);
    m_lineEditUploadPath->setMaximumSize(460, 50);
    layout->addWidget(m_lineEditUploadPath);
}

void FormUploadProjectFile::addButtons()
{
    auto *widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumHeight(35);
    auto *horizontalLayout = new QHBoxLayout(widget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    const QMargins margins = horizontalLayout->contentsMargins();
    horizontalLayout->setContentsMargins(margins.left(), 22, margins.right(), 0);
    // Equal expanding spacers on both sides keep the two buttons centred at any width.
    horizontalLayout->addSpacerItem(new QSpacerItem(134, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pushButtonFileUpload = new QPushButton(tr("上传"), widget);
    m_pushButtonFileUpload->setObjectName(QStringLiteral("m_pushButtonFileUpload"));
    m_pushButtonFileUpload->setMinimumHeight(23);
    m_pushButtonFileUpload->setCursor(Qt::PointingHandCursor);
    horizontalLayout->addWidget(m_pushButtonFileUpload);
    m_pushButtonCancel = new QPushButton(tr("取消"), widget);
    m_pushButtonCancel->setObjectName(QStringLiteral("m_pushButtonCancel"));
    m_pushButtonCancel->setMinimumSize(75, 23);
    horizontalLayout->addWidget(m_pushButtonCancel);
    horizontalLayout->addSpacerItem(new QSpacerItem(134, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout()->addWidget(widget);
}

// The shown list and m_localPaths are emptied together, since new offers are compared with
// m_localPaths and not with the text on screen.
void FormUploadProjectFile::clearData()
{
    m_lineEditUploadPath->clear();
    m_textEditPrefixPath->clear();
    m_textEditUploadFileList->clear();
    m_textEditUploadFilePath->clear();
    m_strUploadPath.clear();
    m_strPrefix.clear();
    m_strProjectNum.clear();
    m_strBasePath.clear();
    m_localPaths.clear();
    showDropNote({}, {});
}

// Project P7 gives the base path P7/input, shown without a prefix or trailing slash until
// showUploadPath next runs.
void FormUploadProjectFile::setProjectNum(QString projectnum)
{
    m_labelCurrentProject->setText(tr("当前项目：") + projectnum);
    m_strBasePath = projectnum + QStringLiteral("/input");
    m_strUploadPath = m_strBasePath;
    m_lineEditUploadPath->setPlainText(m_strUploadPath);
    m_strProjectNum = projectnum;
}

void FormUploadProjectFile::setUploadPath(QString path)
{
    m_strBasePath = path;
    showUploadPath();
}

// The slash is added even for an empty prefix: base P7/input gives P7/input/, and with prefix a it
// gives P7/input/a.
void FormUploadProjectFile::showUploadPath()
{
    m_strUploadPath = m_strBasePath + QLatin1Char('/') + m_strPrefix;
    m_lineEditUploadPath->setPlainText(m_strUploadPath);
}

void FormUploadProjectFile::slotTextEditPrefixPathChanged()
{
    m_strPrefix = m_textEditPrefixPath->toPlainText();
    showUploadPath();
}

// Typing is only editing: a path is taken when it is whole (slotPathsOffered). A note about the
// last offer goes once the user edits again.
void FormUploadProjectFile::slotTextEditUploadFilePathChanged()
{
    // An emptied box does not count as editing, so clearing it leaves the note up.
    if (!m_textEditUploadFilePath->toPlainText().isEmpty())
        showDropNote({}, {});
}

void FormUploadProjectFile::slotPathsOffered(QString text, bool typed)
{
    // The whole offer is sorted before the loop below changes m_localPaths. Existence on the disk
    // is checked here, when a path is offered, and not again at upload.
    const droppedpaths::Intake_c intake = droppedpaths::take(droppedpaths::parse(text), m_localPaths,
                                                             [](const QString &path) { return QFileInfo::exists(path); });
    for (const QString &path : intake.added) {
        CommonFunc::outputLog_Info(path);
        m_textEditUploadFileList->append(path);
        m_localPaths.append(path);
    }
    for (const QString &path : intake.duplicates)
        CommonFunc::outputLog_Info(QStringLiteral("重复的上传文件，已忽略：") + path);
    for (const QString &path : intake.missing)
        CommonFunc::outputLog_Info(QStringLiteral("上传文件不存在，已忽略：") + path);
    // A typed path that names nothing stays in the box to be mended; one that was taken goes.
    if (typed && intake.missing.isEmpty()) {
        // Keeps clear() from running slotTextEditUploadFilePathChanged, which is meant for the
        // user's own edits.
        const QSignalBlocker quiet(m_textEditUploadFilePath);
        m_textEditUploadFilePath->clear();
    }
    showDropNote(intake.duplicates, intake.missing);
}

// Each kind gets its own line, so both together give two lines, and two empty lists hide the note.
// A page that is not visible is not fitted here; showEvent does that when it appears.
void FormUploadProjectFile::showDropNote(const QStringList &duplicates, const QStringList &missing)
{
    QStringList lines;
    if (!duplicates.isEmpty())
        lines.append(tr("已在列表中，未重复添加：%1").arg(duplicates.join(QStringLiteral("、"))));
    if (!missing.isEmpty())
        lines.append(tr("文件不存在，未添加：%1").arg(missing.join(QStringLiteral("、"))));
    m_labelDropNote->setText(lines.join(QLatin1Char('\n')));
    m_labelDropNote->setVisible(!lines.isEmpty());
    if (isVisible())
        fitWindow();
}

// The page asks for the room it needs at its width (a longer text in another language, the
// note), so that its window grows and nothing at its bottom (the buttons) is pushed out of it;
// the window goes back to its size when the note goes.
void FormUploadProjectFile::fitWindow()
{
    // Wrapped labels get taller as the page gets narrower, so the height is asked for the current
    // width. kMinimumHeight stays the floor.
    const int needs = qMax(kMinimumHeight, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                                         : layout()->totalSizeHint().height());
    QWidget *shell = window();
    // Recorded once, before the page grows: a second note while the first still shows must not
    // replace this height with the grown one.
    if (!m_labelDropNote->isHidden() && m_restHeight == 0)
        m_restHeight = shell->height();
    // The layouts from the page up to its window take the page's new minimum now, and the
    // window's grows it (a minimum set on the window itself would stop its layout from doing so).
    setMinimumHeight(needs);
    for (QWidget *w = this; w; w = w->parentWidget()) {
        if (w->layout())
            w->layout()->activate();
        if (w->isWindow())
            break;
    }
    // The smaller minimum is already in force here, so the window can shrink: 420 grown to 460 by
    // a note goes back to 420, or to the window's minimum height if that is larger. Setting zero
    // lets the next note record a new height.
    if (m_labelDropNote->isHidden() && m_restHeight > 0) {
        shell->resize(shell->width(), qMax(shell->minimumHeight(), m_restHeight));
        m_restHeight = 0;
    }
}

void FormUploadProjectFile::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Catches up on what showDropNote skipped while the page was hidden, such as a note removed by
    // clearData.
    fitWindow();
}

void FormUploadProjectFile::on_m_pushButtonFileUpload_clicked()
{
    QString path = m_lineEditUploadPath->toPlainText();
    // With an empty prefix P7/input/ becomes P7/input. Just one slash is removed.
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    CommonFunc::outputLog_Info(QStringLiteral("点击上传，上传询问uploadid"));
    for (const QString &local : qAsConst(m_localPaths))
        CommonFunc::outputLog_Info(local.trimmed());
    // A line still being typed stays in the box: it was never taken.
    emit signalUploadFile(m_localPaths, path, m_strProjectNum);
    // Emptied only after the signal has carried the paths out. The same files can then be offered
    // again without counting as duplicates, while the project and upload path stay for another
    // batch.
    m_textEditUploadFileList->clear();
    m_localPaths.clear();
    showDropNote({}, {});
}

// Only asks for the dialog to be hidden; the taken paths stay in m_localPaths until clearData
// runs.
void FormUploadProjectFile::on_m_pushButtonCancel_clicked()
{
    emit signalHideUploadProjectFileDlg();
}
