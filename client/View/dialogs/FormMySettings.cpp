/*
 * Builds the settings page and moves three settings between its widgets and the user's stored
 * configuration: the result folder, starting with the system and automatic sending of results.
 * initSettings loads the stored values into the widgets, the user edits them, and nothing is
 * stored until the save button's handler writes them one by one. The chosen folder lives in
 * m_strResultPath, and the line edit only mirrors it, so that member has to change before the line
 * does. Plug-in checks, the plug-in list and hiding the page are requested through signals, and
 * their outcome comes back through slots.
 */
#include "FormMySettings.h"

#include "ButtonSlots.h"
#include "Autostart.h"
#include "CommonFunc.h"
#include "ProgramNames.h"
#include "Dialog.h"
#include "FolderPicker.h"
#include "Form.h"
#include "ResultFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Shared by all settings pages of the process. While it holds a function, the browse button calls
// that one in place of the normal folder dialog.
std::function<QString(QWidget *, const QString &)> g_folderPicker;

// The entry is looked up, written and removed under this one name. If the name changed in just one
// of those places, the check box would no longer reflect what a save did.
const char kAutostartName[] = "Korvane";

QString resultDirName() { return QStringLiteral("ResultDir"); }
QString autoSendName() { return QStringLiteral("AutoSendResult"); }

// Logs the name of a setting that could not be written and hands the failure back, so that the
// caller can go on with the others and list it in the banner.
bool writeSetting(const QString &name, const QString &value)
{
    const bool ok = platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), name, value);
    if (!ok)
        CommonFunc::outputLog_Info(QStringLiteral("设置写入失败：") + name);
    return ok;
}

QFrame *sectionLine(QWidget *parent, const char *name, const QString &style)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(style);
    return line;
}

QHBoxLayout *fixedRow(const char *name)
{
    auto *row = new QHBoxLayout;
    row->setObjectName(QLatin1String(name));
    row->setSizeConstraint(QLayout::SetFixedSize);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

// The page's body and its result folder's line as the form gives them, and the widest line.
constexpr int kPageWidth = 400;
constexpr int kPathLineWidth = 280;
constexpr int kPathLineMaxWidth = 640;

} // namespace

FormMySettings::FormMySettings(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    connect(lEdit_Path, &QLineEdit::textChanged, this, &FormMySettings::slotSetUIResultPath);
    connect(m_checkBoxDelFile, &QCheckBox::stateChanged, this, &FormMySettings::slotCheckBoxChanged);
    m_labelTip->setWordWrap(true);
    // The periodic-cleaning row stays hidden but its widgets must exist, because initSettings,
    // slotSetDays and slotCheckBoxChanged keep setting them.
    label_2->hide();
    m_checkBoxDelFile->hide();
    m_comboBoxPeriod->hide();
    // setupUi fixes the three section titles at 60 pixels, which suits four Chinese characters;
    // the English titles need more. This replaces the fixed widths and therefore has to come after
    // setupUi.
    if (CommonFunc::readReg(CommonFunc::settingsKey(), QStringLiteral("Language")) == QLatin1String("en-us")) {
        m_labelTitle1->setFixedWidth(110);
        m_labelTitle2->setFixedWidth(100);
        m_labelTitle3->setFixedWidth(115);
    }
    // Widths were set for the Chinese texts: a longer translation widens its widget instead of being
    // cut off, and a button keeps room on both sides of its text.
    for (QWidget *w : std::initializer_list<QWidget *>{m_checkBoxAutoGetResult, m_checkBoxAutoRun, m_pbPlugin, m_pbPlgList}) {
        // Applies the style sheet's font before the size hint is taken; otherwise the width could
        // be measured with the default font.
        w->ensurePolished();
        // A button whose hint is 80 needs 92, six pixels more on each side. With m_pbPlugin held
        // at 66, the maximum rises to 92 first and the minimum follows, so the minimum does not
        // pass the maximum on the way.
        const int need = w->sizeHint().width() + (qobject_cast<QPushButton *>(w) ? 12 : 0);
        if (need > w->maximumWidth())
            w->setMaximumWidth(need);
        if (need > w->minimumWidth())
            w->setMinimumWidth(need);
    }
    // Until initSettings has read the stored value, sending counts as off. A save with the box
    // unticked then neither asks nor writes that setting.
    m_strAutoSendResult = QStringLiteral("0");
}

FormMySettings::~FormMySettings() = default;

// Stacks three parts from top to bottom: the message banner, the body with its setting rows, and
// the bar with the save and cancel buttons. Handlers are connected last, once every button exists.
void FormMySettings::setupUi()
{
    setObjectName(QStringLiteral("FormMySettings"));
    setWindowTitle(QStringLiteral("Form"));
    resize(410, 386);
    // The rules find their widgets by object name, so renaming a widget below without changing its
    // selector here silently drops its look.
    setStyleSheet(QStringLiteral(
        "#pB_OpenFolder{border:solid 1px #3d495b;background-color:#596474;color:#ffffff;font:14px;"
        "font-family:\"微软雅黑\";border-radius:2px;}\n"
        "#pB_OpenFolder:hover,#m_pbSave:hover,#m_pbCancel:hover{border:solid 1px #4a6080;background-color:#6f7d95;}\n"
        "#pB_OpenFolder:pressed,#m_pbSave:pressed,#m_pbCancel:pressed{border:solid 1px #4a6080;background-color:#6f7d95;}\n"
        "#lEdit_Path{background-color:transparent;color:#6f7d95;font:12px;font-family:\"微软雅黑\";}\n"
        "#m_pbPlugin,#m_pbPlgList{background-color:#f3f6f9;color:#6f7d95;font:12px;font-family:\"微软雅黑\";"
        "border:1px solid #c9d2e0;border-radius:2px;}\n"
        "#m_pbPlugin:pressed{background-color:#f3f6f9;}\n"
        "#m_pbSave,#m_pbCancel{background-color:#596474;color:#ffffff;font:14px;font-family:\"微软雅黑\";"
        "width:70px;height:26px;border-radius:2px;}\n"
        "#m_pbSave:pressed{background-color:#80a2ca;}\n"
        "QComboBox{border:1px solid gray;padding:1px 2px 1px 2px;background:transparent;}\n"
        "QComboBox:hover{border:1px solid rgb(60,140,220);}\n"
        "QComboBox::drop-down{subcontrol-origin:padding;subcontrol-position:top right;width:20px;"
        "border-left-style:solid;border-left-width:1px;}\n"
        "QComboBox::drop-down:hover{border-left-color:rgb(60,140,220);}\n"
        "QComboBox::down-arrow{image:url(:/resources/4.5.3/客户端新版界面-三角下拉.png);}\n"
        "QComboBox QAbstractItemView::item{height:25px;}\n"
        "#widget_3{border-top:1px solid #e4e8ed;}\n"
        "#m_labelTitle1,#m_labelTitle2,#m_labelTitle3{color:#354052;font:14px;font-family:\"微软雅黑\";}\n"
        "#m_checkBoxAutoRun,#m_checkBoxAutoGetResult{color:#6f7d95;font:14px;font-family:\"微软雅黑\";}\n"
        "#m_labelTip{color:#354052;font-family:\"微软雅黑\";}\n"
        "Line{border-top:1px solid #c7d4e3;border-left:none;border-right:none;border-bottom:none;}\n"));

    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 10);

    auto *widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumSize(94, 30);
    auto *bannerRow = new QHBoxLayout(widget);
    bannerRow->setObjectName(QStringLiteral("horizontalLayout"));
    bannerRow->setSpacing(0);
    bannerRow->setContentsMargins(0, 0, 0, 0);
    bannerRow->addItem(new QSpacerItem(20, 27, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_labelErrorMsg = new QLabel(tr("错误信息"), widget);
    m_labelErrorMsg->setObjectName(QStringLiteral("m_labelErrorMsg"));
    m_labelErrorMsg->setStyleSheet(QStringLiteral("background-color: rgb(252, 219, 167);\ncolor: rgb(165, 50, 5);"));
    m_labelErrorMsg->setAlignment(Qt::AlignCenter);
    m_labelErrorMsg->setWordWrap(true);
    bannerRow->addWidget(m_labelErrorMsg);
    bannerRow->addItem(new QSpacerItem(20, 27, QSizePolicy::Fixed, QSizePolicy::Minimum));
    verticalLayout->addWidget(widget);

    auto *widget2 = new QWidget(this);
    widget2->setObjectName(QStringLiteral("widget_2"));
    // Only the starting width: fitPathLine widens the body when a long folder needs it and brings
    // it back to this value for a short one.
    widget2->setFixedWidth(kPageWidth);
    auto *body = new QVBoxLayout(widget2);
    body->setObjectName(QStringLiteral("verticalLayout_2"));
    body->setSpacing(10);
    body->setContentsMargins(20, 10, 20, 0);

    auto *row1 = new QHBoxLayout;
    row1->setObjectName(QStringLiteral("horizontalLayout_8"));
    m_labelTitle1 = new QLabel(tr("结果路径"), widget2);
    m_labelTitle1->setObjectName(QStringLiteral("m_labelTitle1"));
    m_labelTitle1->setFixedWidth(60);
    row1->addWidget(m_labelTitle1);
    row1->addWidget(sectionLine(widget2, "m_line1", QString()));
    body->addLayout(row1);

    // fitPathLine finds this row by its object name to measure it, so the name has to stay the
    // same in both places.
    auto *row2 = fixedRow("horizontalLayout_2");
    lEdit_Path = new QLineEdit(widget2);
    lEdit_Path->setObjectName(QStringLiteral("lEdit_Path"));
    lEdit_Path->setMinimumSize(kPathLineWidth, 24);
    // The folder comes from 浏览 alone: the line takes no typing, so the window opens with the keys
    // itself rather than in a box that drops every letter.
    lEdit_Path->setReadOnly(true);
    row2->addWidget(lEdit_Path);
    pB_OpenFolder = new QPushButton(tr("浏览"), widget2);
    pB_OpenFolder->setObjectName(QStringLiteral("pB_OpenFolder"));
    pB_OpenFolder->setFixedSize(70, 24);
    pB_OpenFolder->setCursor(Qt::PointingHandCursor);
    row2->addWidget(pB_OpenFolder);
    row2->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    body->addLayout(row2);

    auto *row3 = fixedRow("horizontalLayout_3");
    row3->setSpacing(6);
    label_2 = new QLabel(tr("网盘设置："), widget2);
    label_2->setObjectName(QStringLiteral("label_2"));
    row3->addWidget(label_2);
    m_checkBoxDelFile = new QCheckBox(tr("定期删除渲染源文件及结果文件"), widget2);
    m_checkBoxDelFile->setObjectName(QStringLiteral("m_checkBoxDelFile"));
    m_checkBoxDelFile->setCursor(Qt::PointingHandCursor);
    row3->addWidget(m_checkBoxDelFile);
    m_comboBoxPeriod = new QComboBox(widget2);
    m_comboBoxPeriod->setObjectName(QStringLiteral("m_comboBoxPeriod"));
    m_comboBoxPeriod->setCursor(Qt::PointingHandCursor);
    // The order is a contract with slotSetDays, which maps 3, 7, 15 and 30 days to the indexes 0
    // to 3.
    m_comboBoxPeriod->addItems({tr("每3天清理一次"), tr("每7天清理一次"), tr("每15天清理一次"), tr("每30天清理一次")});
    row3->addWidget(m_comboBoxPeriod);
    row3->addStretch();
    body->addLayout(row3);

    auto *row4 = new QHBoxLayout;
    row4->setObjectName(QStringLiteral("horizontalLayout_7"));
    // The trailing spaces belong to the text that translations are looked up by; trimming them
    // here alone would lose the translation.
    m_checkBoxAutoGetResult = new QCheckBox(tr("渲染结果自动推送（推荐）                        "), widget2);
    m_checkBoxAutoGetResult->setObjectName(QStringLiteral("m_checkBoxAutoGetResult"));
    m_checkBoxAutoGetResult->setMaximumWidth(200);
    row4->addWidget(m_checkBoxAutoGetResult);
    row4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    body->addLayout(row4);

    auto *row5 = new QHBoxLayout;
    row5->setObjectName(QStringLiteral("horizontalLayout_9"));
    row5->setContentsMargins(0, 10, 0, 0);
    m_labelTitle2 = new QLabel(tr("启动设置"), widget2);
    m_labelTitle2->setObjectName(QStringLiteral("m_labelTitle2"));
    m_labelTitle2->setFixedWidth(60);
    row5->addWidget(m_labelTitle2);
    row5->addWidget(sectionLine(widget2, "m_line1_2", QStringLiteral("color:#c7d4e3;")));
    body->addLayout(row5);

    auto *row6 = fixedRow("horizontalLayout_4");
    m_checkBoxAutoRun = new QCheckBox(tr("开机自动启动Korvane客户端"), widget2);
    m_checkBoxAutoRun->setObjectName(QStringLiteral("m_checkBoxAutoRun"));
    m_checkBoxAutoRun->setCursor(Qt::PointingHandCursor);
    row6->addWidget(m_checkBoxAutoRun);
    row6->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    body->addLayout(row6);

    auto *row7 = new QHBoxLayout;
    row7->setObjectName(QStringLiteral("horizontalLayout_10"));
    row7->setContentsMargins(0, 10, 0, 0);
    m_labelTitle3 = new QLabel(tr("插件设置"), widget2);
    m_labelTitle3->setObjectName(QStringLiteral("m_labelTitle3"));
    m_labelTitle3->setFixedWidth(60);
    row7->addWidget(m_labelTitle3);
    row7->addWidget(sectionLine(widget2, "m_line1_3", QStringLiteral("color:#c7d4e3;")));
    body->addLayout(row7);

    auto *row8 = fixedRow("horizontalLayout_5");
    m_pbPlugin = new QPushButton(tr("检测插件"), widget2);
    m_pbPlugin->setObjectName(QStringLiteral("m_pbPlugin"));
    m_pbPlugin->setMinimumSize(66, 24);
    // Minimum and maximum together pin the width at 66. The constructor loosens both when the
    // translated text is wider.
    m_pbPlugin->setMaximumWidth(66);
    m_pbPlugin->setCursor(Qt::PointingHandCursor);
    row8->addWidget(m_pbPlugin);
    m_pbPlgList = new QPushButton(tr("查看插件列表"), widget2);
    m_pbPlgList->setObjectName(QStringLiteral("m_pbPlgList"));
    m_pbPlgList->setMinimumSize(80, 24);
    m_pbPlgList->setMaximumWidth(100);
    m_pbPlgList->setCursor(Qt::PointingHandCursor);
    row8->addWidget(m_pbPlgList);
    m_labelIcon = new QLabel(widget2);
    m_labelIcon->setObjectName(QStringLiteral("m_labelIcon"));
    m_labelIcon->setMaximumSize(25, 25);
    m_labelIcon->setPixmap(QPixmap(QStringLiteral(":/resources/4.5.3/plugin/right.png")));
    row8->addWidget(m_labelIcon);
    // Icon and text here are placeholders: initSettings hides both, and slotPluginState fills and
    // shows them once a check has reported.
    m_labelTip = new QLabel(tr("插件检测正常    "), widget2);
    m_labelTip->setObjectName(QStringLiteral("m_labelTip"));
    m_labelTip->setMinimumWidth(170);
    row8->addWidget(m_labelTip);
    row8->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    body->addLayout(row8);
    body->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
    verticalLayout->addWidget(widget2);

    auto *widget3 = new QWidget(this);
    widget3->setObjectName(QStringLiteral("widget_3"));
    auto *bottom = new QHBoxLayout(widget3);
    bottom->setObjectName(QStringLiteral("horizontalLayout_11"));
    bottom->setContentsMargins(0, 10, 10, 0);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_6"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pbSave = new QPushButton(tr("确定"), widget3);
    m_pbSave->setObjectName(QStringLiteral("m_pbSave"));
    m_pbSave->setMinimumSize(70, 26);
    m_pbSave->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(m_pbSave);
    m_pbCancel = new QPushButton(tr("取消"), widget3);
    m_pbCancel->setObjectName(QStringLiteral("m_pbCancel"));
    m_pbCancel->setMinimumSize(70, 26);
    m_pbCancel->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(m_pbCancel);
    bottom->addLayout(buttons);
    verticalLayout->addWidget(widget3);

    connectButtons(this, {
        {pB_OpenFolder, &FormMySettings::on_pB_OpenFolder_clicked},
        {m_pbSave, &FormMySettings::on_m_pbSave_clicked},
        {m_pbPlugin, &FormMySettings::on_m_pbPlugin_clicked},
        {m_pbPlgList, &FormMySettings::on_m_pbPlgList_clicked},
        {m_pbCancel, &FormMySettings::on_m_pbCancel_clicked},
    });
}

// The entry counts as ours only if it equals this string exactly, so the check in initSettings and
// the write on save both take it from here.
QString FormMySettings::autostartProgramPath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/')
           + QString::fromStdString(platform::hostProgramName("Korvane.exe"));
}

// Takes effect for pages that already exist as well as later ones. An empty function brings the
// normal dialog back.
void FormMySettings::setFolderPicker(std::function<QString(QWidget *, const QString &)> picker)
{
    g_folderPicker = std::move(picker);
}

// Brings the page back to the stored state and clears the banner and the plug-in result of an
// earlier visit. The constructor does not call it, so it has to run before the page shows real
// values.
void FormMySettings::initSettings()
{
    m_labelIcon->hide();
    m_labelTip->hide();

    // An empty setting shows the default folder; only a save writes it.
    const QString folder = ResultFolder::shown();
    // Must come before setText. The line's textChanged runs slotSetUIResultPath, which would
    // otherwise see a text differing from the old member and put the old folder back.
    m_strResultPath = folder;
    lEdit_Path->setText(folder);
    fitPathLine();

    m_labelErrorMsg->hide();
    // Stays disabled until slotSetDays delivers a period.
    m_checkBoxDelFile->setEnabled(false);
    m_checkBoxDelFile->setChecked(false);
    // Needed besides setChecked: if the box was unticked already, no stateChanged is sent and
    // slotCheckBoxChanged does not disable the list.
    m_comboBoxPeriod->setEnabled(false);

    // An entry that points to a program in another folder leaves the box unticked, just as a
    // missing one does.
    m_checkBoxAutoRun->setChecked(platform::autostartProgram(QLatin1String(kAutostartName)) == autostartProgramPath());

    // The stored text is kept as it is, because the save compares against it to tell whether
    // sending is being switched off. Any value other than 1 leaves the box unticked.
    m_strAutoSendResult = CommonFunc::readReg(CommonFunc::settingsKey(), autoSendName());
    m_checkBoxAutoGetResult->setChecked(m_strAutoSendResult == QLatin1String("1"));
}

// Starts from the folder shown at present. The choice lives only in the page until the user saves.
void FormMySettings::on_pB_OpenFolder_clicked()
{
    QString picked;
    if (g_folderPicker)
        picked = g_folderPicker(this, lEdit_Path->text());
    else
        picked = FolderPicker::choose(this, tr("选择目录"), lEdit_Path->text());
    // An empty result means that no folder was chosen; the present one stays.
    if (picked.isEmpty())
        return;
    m_strResultPath = QDir::toNativeSeparators(picked);
    lEdit_Path->setText(m_strResultPath);
    fitPathLine();
}

// Sizes the line to m_strResultPath, then the body to the row, then, if allowed, the window to the
// body. Each step uses the width set by the one before, so the order matters.
void FormMySettings::fitPathLine()
{
    // What the line needs beside its text: the frame and the margins of its text (the size hint
    // is 17 average characters wide plus these).
    lEdit_Path->ensurePolished();
    const QFontMetrics metrics = lEdit_Path->fontMetrics();
    const int overhead = lEdit_Path->sizeHint().width() - metrics.horizontalAdvance(QLatin1Char('x')) * 17;
    // With an overhead of 10, a path 300 pixels wide gives 312. One of 100 gives 112 and is raised
    // to 280; one of 700 gives 712 and is cut to 640, where the tooltip still shows the whole
    // path.
    const int line = qBound(kPathLineWidth, metrics.horizontalAdvance(m_strResultPath) + overhead + 2, kPathLineMaxWidth);
    lEdit_Path->setMinimumWidth(line);
    lEdit_Path->setToolTip(m_strResultPath);
    // The page widens when the row needs more than its width (with the body's side margins): the
    // line never runs under its button.
    QWidget *area = lEdit_Path->parentWidget();
    auto *row = area->findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout_2"));
    // Drops the row's cached sizes so that minimumSize below counts the line's new width.
    row->invalidate();
    const QMargins margins = area->layout()->contentsMargins();
    // The side margins are 20 each: a row needing 420 makes the body 460 wide, while one needing
    // 350 would give 390 and stays at 400.
    area->setFixedWidth(qMax(kPageWidth, row->minimumSize().width() + margins.left() + margins.right()));
    // Refits the surrounding window only before it is shown, so a window the user already sees
    // does not change size. A page that is its own window is left alone.
    if (window() != this && !window()->isVisible())
        window()->adjustSize();
}

// The line shows the chosen folder only: typing into it is undone at once.
void FormMySettings::slotSetUIResultPath()
{
    // setText sends textChanged and so enters this slot once more; by then both texts are equal
    // and the recursion ends.
    if (lEdit_Path->text() != m_strResultPath)
        lEdit_Path->setText(m_strResultPath);
}

// Only the result 0 counts as consent to stop sending. Any other result, whatever closed the
// dialog, is treated as a refusal.
bool FormMySettings::askTurnPushOff()
{
    auto *form = new Form(this);
    form->setText(tr("您今后渲染任务的结果文件将不会被推送，确认关闭自动推送吗？"));
    form->setBtnText(tr("关闭推送"), tr("取消"), QString());
    form->setIcon(Form::warningIcon());
    Dialog dialog(form, tr("警告"), this);
    return dialog.execDialog() == 0;
}

// The three settings are saved independently: a failure adds its name to the list and the rest are
// still tried, so part of the changes may be stored even when the banner reports an error.
void FormMySettings::on_m_pbSave_clicked()
{
    m_labelErrorMsg->setText(tr("正在保存设置。。。"));
    m_labelErrorMsg->show();

    QStringList failed;
    // Writes whatever the line shows. If that was just the default folder, this save turns it into
    // a stored setting.
    if (!writeSetting(resultDirName(), lEdit_Path->text()))
        failed << tr("下载路径");

    // An unticked box removes the entry instead of storing an off value, and a failed removal is
    // reported just like a failed write.
    const bool autorunOk = m_checkBoxAutoRun->isChecked()
                               ? platform::setAutostart(QLatin1String(kAutostartName), autostartProgramPath())
                               : platform::removeAutostart(QLatin1String(kAutostartName));
    if (!autorunOk) {
        CommonFunc::outputLog_Info(QStringLiteral("开机自启动设置失败：") + platform::autostartEntryPath(QLatin1String(kAutostartName)));
        failed << tr("开机自启动");
    }

    // Empty means leave the stored value alone. A ticked box gives 1. An unticked one gives 0 only
    // if 1 was stored and the user confirms; after a refusal, or if sending was not on, nothing is
    // written.
    QString push;
    if (m_checkBoxAutoGetResult->isChecked())
        push = QStringLiteral("1");
    else if (m_strAutoSendResult == QLatin1String("1") && askTurnPushOff())
        push = QStringLiteral("0");
    if (!push.isEmpty()) {
        if (writeSetting(autoSendName(), push))
            m_strAutoSendResult = push;
        else
            failed << tr("渲染结果自动推送");
    }

    if (failed.isEmpty()) {
        m_labelErrorMsg->setText(tr("“下载路径”、“开机自启动”、“渲染结果自动推送”设置成功。"));
    } else {
        // Quotes and joins the failed names for the placeholder: two failures read “下载路径”、“开机自启动”
        // in front of the rest of the sentence.
        QStringList quoted;
        for (const QString &name : qAsConst(failed))
            quoted << QStringLiteral("“") + name + QStringLiteral("”");
        m_labelErrorMsg->setText(tr("%1设置失败，请检查配置文件夹是否可写。").arg(quoted.join(QStringLiteral("、"))));
    }
    m_labelErrorMsg->show();
}

void FormMySettings::on_m_pbPlugin_clicked()
{
    emit signalCheckPlugin();
}

void FormMySettings::on_m_pbPlgList_clicked()
{
    emit signalShowPlgList();
}

// Rolls nothing back itself: edits that were not saved stay in the widgets until initSettings
// loads the stored values again.
void FormMySettings::on_m_pbCancel_clicked()
{
    emit signalHideSettingDlg();
}

// States 0 to 2 are good outcomes with the right mark, 3 and 4 failures with the wrong mark.
// Another number returns before the icon and text are replaced, so the earlier ones remain.
void FormMySettings::slotPluginState(int nState)
{
    m_labelIcon->show();
    m_labelTip->show();
    const char *pic = nullptr;
    QString text;
    switch (nState) {
    case 0: pic = ":/resources/4.5.3/plugin/right.png"; text = tr("插件检测正常"); break;
    case 1: pic = ":/resources/4.5.3/plugin/right.png"; text = tr("插件已经全部添加"); break;
    case 2: pic = ":/resources/4.5.3/plugin/right.png"; text = tr("已修复插件"); break;
    case 3: pic = ":/resources/4.5.3/plugin/wrong.png"; text = tr("插件更新失败"); break;
    case 4: pic = ":/resources/4.5.3/plugin/wrong.png"; text = tr("未找到3ds Max或Maya"); break;
    default: return;
    }
    m_labelIcon->setPixmap(QPixmap(QLatin1String(pic)));
    m_labelTip->setText(text);
}

void FormMySettings::slotPluginChecking(bool busy)
{
    // The plug-in files are being read: the check and the list wait for it.
    m_pbPlugin->setEnabled(!busy);
    m_pbPlgList->setEnabled(!busy);
    m_pbPlugin->setText(busy ? tr("检测中...") : tr("检测插件"));
}

// Uses the same banner as the save, so the later of the two messages replaces the earlier one.
void FormMySettings::showAutoClearResult(const QString &text)
{
    m_labelErrorMsg->setText(text);
    m_labelErrorMsg->show();
}

void FormMySettings::slotSetAutoClearDays(int days)
{
    slotSetDays(days);
}

// A value of -1 stands for no period: it makes the check box usable, leaves its tick as it was and
// disables the list. Other values tick the box and select the matching entry.
void FormMySettings::slotSetDays(int days)
{
    m_checkBoxDelFile->setEnabled(true);
    m_nAutoClearDays = days;
    if (days == -1) {
        m_comboBoxPeriod->setEnabled(false);
        return;
    }
    // Has to precede the choice of the entry, since a newly ticked box runs slotCheckBoxChanged,
    // which resets the list to index 0. For 15 days the index goes to 0 here and to 2 below; in
    // the reverse order it would end at 0.
    m_checkBoxDelFile->setChecked(true);
    m_comboBoxPeriod->setEnabled(true);
    // A period not in the list, such as 10, gives -1 and selects nothing, though autoClearDays
    // still returns 10.
    const int index = days == 3 ? 0 : days == 7 ? 1 : days == 15 ? 2 : days == 30 ? 3 : -1;
    if (index >= 0)
        m_comboBoxPeriod->setCurrentIndex(index);
}

// The argument is a Qt::CheckState, where 0 is unticked. Each change of the box, in either
// direction, puts the list back to its first entry.
void FormMySettings::slotCheckBoxChanged(int n)
{
    m_comboBoxPeriod->setEnabled(n != 0);
    m_comboBoxPeriod->setCurrentIndex(0);
}

// The last value handed to slotSetDays, not the user's choice in the list, which is not written
// back to this member.
int FormMySettings::autoClearDays() const
{
    return m_nAutoClearDays;
}

// Returns whatever the banner holds at the moment, which after a save is the save's own message.
QString FormMySettings::autoClearResult() const
{
    return m_labelErrorMsg->text();
}
