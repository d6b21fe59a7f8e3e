// The pages at the window's default size (900 × 630) and maximised: every column of the sub-job
// panels in view without a side scroll bar, the panel's collapse picture shaped to its rounding,
// the announcement strips wholly shown at their 44 pixels, the job list's last section reaching
// the table's edge, and the drive page's letter box drawn as an enabled box.

#include "FormJobList_offline.h"
#include "FormOrderList_online.h"
#include "FormProjectDrivers.h"
#include "FormSubJobList_offline.h"
#include "FormSubJobList_online.h"
#include "StyledComboBox.h"
#include "SubJobListModel.h"
#include "TempEnv.h"
#include "WidgetAnnouncement.h"
#include "ui_MainWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

RecvOrderSubJob_c subJob(qint64 id)
{
    RecvOrderSubJob_c s;
    s.id = id;
    s.job_id = 7;
    s.status = int(id % 6);
    s.frame_from = id;
    s.frame_to = id + 10;
    s.camera = QStringLiteral("Camera%1").arg(id, 3, 10, QLatin1Char('0'));
    s.start_time = QStringLiteral("2024-03-01 10:00:00");
    s.end_time = QStringLiteral("2024-03-01 11:00:00");
    s.seconds = 90061;  // 1天1小时1分1秒, the longest render time of the demo
    s.download_state = QStringLiteral("未下载");
    s.orderNum = QStringLiteral("DD1");
    return s;
}

QList<RecvOrderSubJob_c> page()
{
    QList<RecvOrderSubJob_c> list;
    for (int i = 1; i <= 30; ++i)
        list << subJob(i);
    return list;
}

// Every shown column between the panel's edges: nothing to scroll sideways, the last column at
// least as wide as its header's text, no text cut where a column is narrower than its text.
void checkColumnsInView(QTableView *table)
{
    QHeaderView *header = table->horizontalHeader();
    QStringList sizes;
    for (int c = 0; c < header->count(); ++c)
        sizes << (header->isSectionHidden(c) ? QStringLiteral("-") : QString::number(header->sectionSize(c)));
    QVERIFY2(table->horizontalScrollBar()->maximum() == 0,
             qPrintable(QStringLiteral("sections %1 in %2").arg(sizes.join(QLatin1Char(' '))).arg(table->viewport()->width())));
    const int last = SubJobListModel::ColDownload;
    QVERIFY(!header->isSectionHidden(last));
    QVERIFY(header->sectionViewportPosition(last) >= 0);
    QVERIFY2(header->sectionViewportPosition(last) + header->sectionSize(last) <= table->viewport()->width(),
             qPrintable(QStringLiteral("%1 + %2 > %3").arg(header->sectionViewportPosition(last)).arg(header->sectionSize(last)).arg(table->viewport()->width())));
    QVERIFY(header->sectionSize(last) >= header->sectionSizeHint(last));
    const QFontMetrics metrics = table->fontMetrics();
    for (int c = SubJobListModel::ColLayer; c < last; ++c) {
        if (header->isSectionHidden(c))
            continue;
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QString text = table->model()->index(row, c).data().toString();
            // A two-line cell needs its longest line; one line the whole text.
            int needed = 0;
            for (const QString &line : (table->wordWrap() ? text.split(QLatin1Char(' ')) : QStringList{text}))
                needed = qMax(needed, metrics.horizontalAdvance(line));
            QVERIFY2(header->sectionSize(c) >= needed, qPrintable(QStringLiteral("column %1 \"%2\"").arg(c).arg(text)));
        }
    }
}

// The window's form shown at a size.
struct FormWindow
{
    explicit FormWindow(const QSize &size)
    {
        ui.setupUi(&window);
        window.resize(size);
        window.show();
    }
    QMainWindow window;
    Ui_MainWindow ui;
};

// Brings a page of the form forward through every stacked widget it lies in.
void bringForward(QWidget *page, const QWidget *window)
{
    for (QWidget *w = page; w && w != window; w = w->parentWidget()) {
        if (auto *s = qobject_cast<QStackedWidget *>(w->parentWidget()))
            s->setCurrentWidget(w);
    }
}

} // namespace

class tst_PagesWhole : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_env = std::make_unique<TempEnv>(); }
    void cleanup() { m_env.reset(); }
    void subJobPanelsShowEveryColumn_data();
    void subJobPanelsShowEveryColumn();
    void collapsePictureFitsItsRounding_data();
    void collapsePictureFitsItsRounding();
    void windowPages_data();
    void windowPages();
    void tickerTurnsInsideItsBar_data();
    void tickerTurnsInsideItsBar();

private:
    std::unique_ptr<TempEnv> m_env;
};

void tst_PagesWhole::subJobPanelsShowEveryColumn_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("twoLines");
    // The panel's width in a window of 900 × 630 and in a maximised one.
    QTest::newRow("online, default size") << false << 682 << true;
    QTest::newRow("online, maximised") << false << 1060 << false;
    QTest::newRow("project, default size") << true << 662 << true;
    QTest::newRow("project, maximised") << true << 1060 << false;
}

void tst_PagesWhole::subJobPanelsShowEveryColumn()
{
    QFETCH(bool, offline);
    QFETCH(int, width);
    QFETCH(bool, twoLines);
    QWidget host;
    auto *layout = new QHBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    SubJobListBase *panel = nullptr;
    if (offline) {
        auto *project = new FormSubJobList_offline(&host);
        project->slotRecvUpdateSubJobListRequest(QStringLiteral("XM1"), QStringLiteral("DD1"), true);
        project->slotRecvData(page(), 45, 1, -1, false, QStringLiteral("DD1"), QStringLiteral("XM1"), true);
        panel = project;
    } else {
        auto *online = new FormSubJobList_online(&host);
        online->slotRecvData(page(), 45, 1, -1, false, QStringLiteral("DD1"));
        panel = online;
    }
    layout->addWidget(panel);
    host.resize(width, 430);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QTableView *table = panel->table();
    QCOMPARE(panel->rows().size(), 30);
    QTRY_VERIFY_WITH_TIMEOUT(table->verticalScrollBar()->isVisible(), 20000);
    checkColumnsInView(table);
    QCOMPARE(table->wordWrap(), twoLines);
    // Two lines fit the row.
    QVERIFY(table->rowHeight(0) >= 2 * table->fontMetrics().lineSpacing());

    // The window is restored or maximised again: the columns follow.
    const int other = width < 1000 ? 1060 : (offline ? 662 : 682);
    host.resize(other, 430);
    QTRY_COMPARE_WITH_TIMEOUT(table->wordWrap(), !twoLines, 20000);
    checkColumnsInView(table);

    // The collapse button is whole at the tool bar's right end.
    auto *back = panel->findChild<QPushButton *>(QStringLiteral("m_pushButtonBack"));
    QVERIFY(back && back->isVisible());
    const QRect shown(back->mapTo(panel, QPoint(0, 0)), back->size());
    QVERIFY(panel->rect().contains(shown));
    QCOMPARE(back->size(), QSize(67, 28));
}

void tst_PagesWhole::collapsePictureFitsItsRounding_data()
{
    QTest::addColumn<QString>("picture");
    QTest::newRow("Chinese") << QStringLiteral(":/resources/4.5.3/客户端新版界面-收起.png");
    QTest::newRow("English") << QStringLiteral(":/resources/4.5.3/客户端新版界面-收起-英文版.png");
}

// The button rounds its left side with a radius of half its height: the picture's own outline
// follows that rounding, so no corner of the outline is cut away by it. Its right end is rounded
// the same way, so that the button reads whole where it stands off the window's edge.
void tst_PagesWhole::collapsePictureFitsItsRounding()
{
    QFETCH(QString, picture);
    const QImage image = QImage(picture).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(67, 28));
    const int r = image.height() / 2;
    const int last = image.width() - 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < r; ++x) {
            const double dx = r - x - 0.5;
            const double dy = y + 0.5 - image.height() / 2.0;
            // Outside the rounding (beyond a pixel's anti-aliasing), at either end: nothing drawn.
            if (dx * dx + dy * dy > (r + 1.0) * (r + 1.0)) {
                QVERIFY2(qAlpha(image.pixel(x, y)) == 0, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                QVERIFY2(qAlpha(image.pixel(last - x, y)) == 0, qPrintable(QStringLiteral("%1,%2").arg(last - x).arg(y)));
            }
        }
    }
    // The outline is drawn along the rounding: both ends of the middle row are not empty.
    QVERIFY(qAlpha(image.pixel(0, image.height() / 2)) > 0);
    QVERIFY(qAlpha(image.pixel(last, image.height() / 2)) > 0);
}

void tst_PagesWhole::windowPages_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("900 x 630") << QSize(900, 630);
    QTest::newRow("maximised") << QSize(1920, 1040);
}

// The window's form: each page at the window's size.
void tst_PagesWhole::windowPages()
{
    QFETCH(QSize, size);
    FormWindow form(size);
    QMainWindow &window = form.window;
    const Ui_MainWindow &ui = form.ui;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QList<QWidget *> pages = {ui.onlineTaskWidget, ui.m_widgetProjectTable, ui.m_widgetProjectDrivers,
                                    ui.m_widgetOfflineJobTable, ui.onlineSkyDrivePage, ui.m_widgetOfflineSkyDrive,
                                    ui.m_widgetOfflineSkyDrive_result};

    // Each strip shows all of its 44 pixels: nothing covers or cuts it.
    for (QWidget *page : pages) {
        bringForward(page, &window);
        QTRY_VERIFY_WITH_TIMEOUT(page->isVisible(), 20000);
        const QList<WidgetAnnouncement *> strips = page->findChildren<WidgetAnnouncement *>();
        QVERIFY2(!strips.isEmpty(), qPrintable(page->objectName()));
        for (WidgetAnnouncement *strip : strips) {
            QCOMPARE(strip->height(), 44);
            QTRY_COMPARE_WITH_TIMEOUT(strip->visibleRegion().boundingRect().height(), 44, 20000);
            QCOMPARE(strip->visibleRegion().boundingRect().width(), strip->width());
        }
    }

    // The job list's last section reaches the table's right edge, also after the panel was open.
    auto *jobs = qobject_cast<FormJobList_offline *>(ui.m_widgetOfflineJobTable);
    QVERIFY(jobs);
    QTableView *table = jobs->table();
    QVERIFY(table);
    for (int round = 0; round < 2; ++round) {
        QHeaderView *header = table->horizontalHeader();
        QVERIFY(header->stretchLastSection());
        const int last = header->count() - 1;
        QTRY_COMPARE_WITH_TIMEOUT(header->sectionViewportPosition(last) + header->sectionSize(last),
                                  qMax(table->viewport()->width(), header->length()), 20000);
        jobs->showSubJobPanel();
        jobs->hideSubJobPanel();
    }

    // The letter box of the drive page: the page's text colour, as its label, not the window's
    // light text for the title bar's boxes (which looks disabled here).
    auto *drives = qobject_cast<FormProjectDrivers *>(ui.m_widgetProjectDrivers);
    QVERIFY(drives);
    bringForward(drives, &window);
    drives->setDriversData({}, {QStringLiteral("F:"), QStringLiteral("G:")});
    auto *box = drives->findChild<StyledComboBox *>(QStringLiteral("m_comboBoxDrivers"));
    auto *label = drives->findChild<QLabel *>(QStringLiteral("m_label_addDrivers"));
    QVERIFY(box && label);
    QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), 20000);
    QVERIFY(box->isEnabled());
    QCOMPARE(box->palette().color(QPalette::ButtonText), label->palette().color(QPalette::WindowText));
    QCOMPARE(box->palette().color(QPalette::Text), label->palette().color(QPalette::WindowText));
    QCOMPARE(box->palette().color(QPalette::ButtonText), QColor(QStringLiteral("#6f7d95")));
}

void tst_PagesWhole::tickerTurnsInsideItsBar_data()
{
    // The farm's text is shown as written in either language; only the window's size matters.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("page");
    for (const QSize &size : {QSize(900, 630), QSize(1920, 1040)}) {
        for (const char *page : {"m_widgetProjectTable", "m_widgetOfflineJobTable", "m_widgetOfflineSkyDrive",
                                 "m_widgetOfflineSkyDrive_result", "onlineTaskWidget", "onlineSkyDrivePage"})
            QTest::addRow("%dx%d %s", size.width(), size.height(), page) << size << QString::fromLatin1(page);
    }
}

// Through a whole turn of its text, what a strip shows stays inside its bar with a row of the bar
// above and below it: the text never runs under the cards or over the line of a tab bar beside
// the bar, and it shows whole at some step.
void tst_PagesWhole::tickerTurnsInsideItsBar()
{
    QFETCH(QSize, size);
    QFETCH(QString, page);
    FormWindow form(size);
    QMainWindow &window = form.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *shown = window.findChild<QWidget *>(page);
    QVERIFY(shown);
    bringForward(shown, &window);
    QTRY_VERIFY_WITH_TIMEOUT(shown->isVisible(), 20000);
    const QList<WidgetAnnouncement *> strips = shown->findChildren<WidgetAnnouncement *>();
    QVERIFY(!strips.isEmpty());
    for (WidgetAnnouncement *strip : strips) {
        QWidget *bar = strip->parentWidget();
        auto *text = strip->findChild<QLabel *>(QStringLiteral("announcement"));
        QVERIFY(text);
        strip->slotRecvAnnounceData({QStringLiteral("系统维护通知：本周六凌晨维护两小时")}, {QString()}, 1);
        strip->slotShowAnnouncement(0);
        strip->slotAnnounceTimerState(false);  // steps by hand
        QTRY_COMPARE_WITH_TIMEOUT(strip->visibleRegion().boundingRect().height(), strip->height(), 20000);
        bool whole = false;
        for (int step = 0; step < 73; ++step) {
            strip->TimeOut();
            const QRect seen = text->visibleRegion().boundingRect();
            if (seen.isEmpty())
                continue;
            whole = whole || seen.size() == text->size();
            const QRect inBar(text->mapTo(bar, seen.topLeft()), seen.size());
            QVERIFY2(bar->rect().adjusted(0, 1, 0, -1).contains(inBar),
                     qPrintable(QStringLiteral("step %1 (text at %2): %3,%4 %5x%6 in a bar of %7 rows")
                                    .arg(step).arg(strip->textPosition()).arg(inBar.x()).arg(inBar.y())
                                    .arg(inBar.width()).arg(inBar.height()).arg(bar->height())));
        }
        QVERIFY(whole);
    }
}

QTEST_MAIN(tst_PagesWhole)
#include "tst_PagesWhole.moc"
