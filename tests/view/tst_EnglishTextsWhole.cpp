// In English the texts of the list pages and the job window are whole at the window's default
// size: no button narrower than its text, no column header narrower than its label, no hint
// wider than its box; a message longer than its box can be scrolled. The boxes' titles are
// "Notice" as everywhere, and the page "Re-render frames" opens carries that name.

#include "Dialog.h"
#include "Form.h"
#include "FormCreateProjectJob.h"
#include "ClientSettings.h"
#include "FormAbout.h"
#include "FormFloatMessage.h"
#include "FormJobList_offline.h"
#include "ModalAnswer.h"
#include "OfflineJobListModel.h"
#include "FormOrderList_online.h"
#include "FormProjectDrivers.h"
#include "FormSkyDrive_online.h"
#include "Screenshots.h"
#include "TempEnv.h"
#include "ui_MainWindow.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QStackedWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTextBrowser>
#include <QTranslator>
#include <QtTest>

namespace {

// Buttons with a text that is cut: narrower than the text they were given needs.
QStringList cutButtons(QWidget *page)
{
    QStringList cut;
    for (QPushButton *b : page->findChildren<QPushButton *>()) {
        if (!b->isVisibleTo(page) || b->text().isEmpty())
            continue;
        if (b->width() < b->sizeHint().width())
            cut << QStringLiteral("%1 \"%2\": %3 < %4").arg(b->objectName(), b->text()).arg(b->width()).arg(b->sizeHint().width());
    }
    return cut;
}

QStringList cutHeaders(QWidget *page)
{
    QStringList cut;
    for (QTableView *t : page->findChildren<QTableView *>()) {
        if (!t->isVisibleTo(page))
            continue;
        QHeaderView *h = t->horizontalHeader();
        for (int c = 0; c < h->count(); ++c) {
            const QString label = t->model()->headerData(c, Qt::Horizontal).toString();
            if (h->isSectionHidden(c) || label.isEmpty())
                continue;
            if (h->sectionSize(c) < h->sectionSizeHint(c))
                cut << QStringLiteral("%1 \"%2\": %3 < %4").arg(t->objectName(), label).arg(h->sectionSize(c)).arg(h->sectionSizeHint(c));
        }
    }
    return cut;
}

QStringList cutHints(QWidget *page)
{
    QStringList cut;
    for (QLineEdit *e : page->findChildren<QLineEdit *>()) {
        if (!e->isVisibleTo(page) || e->placeholderText().isEmpty())
            continue;
        const int room = e->contentsRect().width() - 8;   // the frame's and the text margins
        const int needed = e->fontMetrics().horizontalAdvance(e->placeholderText());
        if (room < needed)
            cut << QStringLiteral("%1 \"%2\": %3 < %4").arg(e->objectName(), e->placeholderText()).arg(room).arg(needed);
    }
    return cut;
}

// The characters of a Chinese text: ideographs and the full-width signs around them.
QString chineseIn(const QString &text)
{
    QString found;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0x4e00 && u <= 0x9fff) || (u >= 0x3000 && u <= 0x303f) || (u >= 0xff00 && u <= 0xffef))
            found += c;
    }
    return found;
}

} // namespace

class tst_EnglishTextsWhole : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pages_data();
    void pages();
    void longMessageScrolls();
    void boxesBuiltInCode();
    void aboutBannerSubtitle();
    void orderListLastRowInReach_data();
    void orderListLastRowInReach();
    void titles();

private:
    QTranslator m_translator;
};

void tst_EnglishTextsWhole::initTestCase()
{
    QVERIFY2(m_translator.load(QStringLiteral(KORVANE_QM)), KORVANE_QM);
    QCoreApplication::installTranslator(&m_translator);
}

void tst_EnglishTextsWhole::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_translator);
}

void tst_EnglishTextsWhole::pages_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("job list") << QStringLiteral("jobs");
    QTest::newRow("online web disk") << QStringLiteral("webdisk");
    QTest::newRow("Maya drives") << QStringLiteral("drives");
    QTest::newRow("3ds Max job") << QStringLiteral("maxjob");
}

void tst_EnglishTextsWhole::pages()
{
    QFETCH(QString, page);
    TempEnv env;
    QWidget *w = nullptr;
    QSize size(860, 520);   // a page's room in the 900 x 630 window
    if (page == QLatin1String("jobs"))
        w = new FormJobList_offline;
    else if (page == QLatin1String("webdisk"))
        w = new FormSkyDrive_online;
    else if (page == QLatin1String("drives"))
        w = new FormProjectDrivers;
    else {
        w = new FormCreateProjectJob;
        size = w->sizeHint();
    }
    QScopedPointer<QWidget> owner(w);
    w->resize(size);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QStringList cut = cutButtons(w) + cutHeaders(w) + cutHints(w);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

// The unsafe-path notice names every file: a fourth name below the box's height scrolls into view.
void tst_EnglishTextsWhole::longMessageScrolls()
{
    auto *form = new Form;
    form->setBtnText(QStringLiteral("OK"), QString(), QString());
    form->setText(QStringLiteral("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh"));
    Dialog shell(form, QStringLiteral("Notice"));
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    auto *browser = form->findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
    QVERIFY(browser);
    QCOMPARE(browser->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(browser->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// Texts that code builds for its boxes, not the forms: in English, no Chinese is left in them.
void tst_EnglishTextsWhole::boxesBuiltInCode()
{
    TempEnv env;
    QStringList shown;
    // The offline job list's question for one job.
    {
        FormJobList_offline page;
        OrderMsg_c job;
        job.TRANS_ID = QStringLiteral("XD1");
        job.offlineStage = 5;
        job.offlineStatus = 1;
        job.USER_ID = 1001;
        job.FEE_USER_ID = 1001;
        job.id = 1;
        page.slotRecvData(0, QStringLiteral("XM1"), {job}, 1, 1, 0, -1, 1, 1001);
        page.slotCellClicked(0, 1);
        ModalAnswer answer({1});
        page.findChild<QPushButton *>(QStringLiteral("m_pushButtonCancel"))->click();
        QCOMPARE(answer.seen.size(), 1);
        QCOMPARE(answer.seen.first().text, QStringLiteral("Cancel this order?"));
        shown << answer.seen.first().title << answer.seen.first().text << answer.seen.first().buttons;
    }
    // The failed job's tooltip.
    OrderMsg_c failed;
    failed.offlineStage = 1;
    failed.offlineStatus = 2;
    failed.offlineResult = 2;
    QCOMPARE(OfflineJobListModel::stateToolTip(failed), QStringLiteral("Internal error code: ERR122"));
    // Every floating message reads alike, the download notice's too.
    QCOMPARE(FormFloatMessage::titleFor(QString()), QStringLiteral("Korvane Message"));
    QCOMPARE(FormFloatMessage::titleFor(QStringLiteral("Korvane")), QStringLiteral("Korvane Message"));
    // The replace questions of an upload.
    for (const char *source : {"此位置已经存在名称为“%1”的文件，您要使用正在移动的文件来替换它吗？",
                               "此位置已经存在名称为“%1”的文件夹，您要使用正在移动的文件夹来替换它吗？"}) {
        const QString text = QCoreApplication::translate("MainWindow", source).arg(QStringLiteral("set1"));
        QVERIFY2(text.contains(QLatin1String("being uploaded")), qPrintable(text));
        shown << text;
    }
    for (const QString &text : qAsConst(shown))
        QVERIFY2(chineseIn(text).isEmpty(), qPrintable(text));
}

// The about box's banner carries its subtitle in its picture, in Chinese: in English the place
// shows the English words instead (other pixels than the picture's there), the rest is the picture.
void tst_EnglishTextsWhole::aboutBannerSubtitle()
{
    TempEnv env;
    const QImage original = QImage(QStringLiteral(":/resources/4.5.3/about.png")).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!original.isNull());
    const QRect subtitle(33, 84, 84, 13);   // where the picture has "云渲染客户端"
    auto differs = [&original](const QImage &image, const QRect &area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += image.pixel(x, y) != original.pixel(x, y);
        return n;
    };
    const QImage english = FormAbout().bannerPicture().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(english.size(), original.size());
    QVERIFY(differs(english, subtitle) > subtitle.width() * subtitle.height() / 10);
    QCOMPARE(differs(english, QRect(0, 0, original.width(), 78)), 0);       // the name above
    QCOMPARE(differs(english, QRect(220, 0, original.width() - 220, original.height())), 0);   // the rings
    QCoreApplication::removeTranslator(&m_translator);
    const QImage chinese = FormAbout().bannerPicture().toImage().convertToFormat(QImage::Format_ARGB32);
    QCoreApplication::installTranslator(&m_translator);
    QCOMPARE(chinese, original);
}

// The order list is wider than its room in English, so a side scroll bar shows: scrolled to its
// end, the last row lies whole above that bar, in the window's own form at its default size, for
// a full page and for a few rows that would just fit without the bar.
void tst_EnglishTextsWhole::orderListLastRowInReach_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("rows");
    for (int rows : {30, 6, 7, 8, 9, 10})
        QTest::newRow(qPrintable(QStringLiteral("900 x 630, %1 rows").arg(rows))) << QSize(900, 630) << rows;
    QTest::newRow("900 x 660, 30 rows") << QSize(900, 660) << 30;
}

void tst_EnglishTextsWhole::orderListLastRowInReach()
{
    QFETCH(QSize, size);
    QFETCH(int, rows);
    TempEnv env;
    QVERIFY(ClientSettings::write(QStringLiteral("Language"), QStringLiteral("en-us")));
    QMainWindow window;
    Ui_MainWindow ui;
    ui.setupUi(&window);
    window.resize(size);
    for (QWidget *w = ui.onlineTaskWidget; w && w != &window; w = w->parentWidget()) {
        if (auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget()))
            stack->setCurrentWidget(w);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *page = qobject_cast<FormOrderList_online *>(ui.onlineTaskWidget);
    QVERIFY(page);
    page->setUserType(2);
    QList<OrderMsg_c> orders;
    for (int i = 1; i <= rows; ++i) {
        OrderMsg_c o;
        o.id = i;
        o.TRANS_ID = QString::number(1000 + i);
        o.NAME = QStringLiteral("job-%1").arg(i);
        o.CREATE_TIME = QStringLiteral("2016-04-01 09:30:00");
        orders << o;
    }
    page->slotRecvData(orders, rows, 1, 0, -1, QStringLiteral("2016-04-01"));
    auto *table = page->findChild<QTableView *>(QStringLiteral("m_tableWidget"));
    QVERIFY(table);
    QTRY_VERIFY_WITH_TIMEOUT(table->isVisible() && table->horizontalScrollBar()->isVisible(), 5000);
    table->scrollToBottom();
    QCoreApplication::processEvents();
    QVERIFY(keepScreenshot(&window, QStringLiteral("order-list-en-%1-%2.png").arg(size.height()).arg(rows)));
    const QRect last = table->visualRect(table->model()->index(orders.size() - 1, 1));
    QVERIFY2(table->viewport()->rect().contains(last),
             qPrintable(QStringLiteral("row %1,%2 %3x%4 in viewport %5x%6").arg(last.x()).arg(last.y()).arg(last.width())
                            .arg(last.height()).arg(table->viewport()->width()).arg(table->viewport()->height())));
    // The bar and the last row are drawn whole: nothing of the window covers or cuts them.
    QScrollBar *bar = table->horizontalScrollBar();
    QCOMPARE(bar->visibleRegion(), QRegion(bar->rect()));
    QCOMPARE(table->viewport()->visibleRegion().intersected(last), QRegion(last));
}

void tst_EnglishTextsWhole::titles()
{
    QCOMPARE(QCoreApplication::translate("MainWindow", "%1提示").arg(QString()), QStringLiteral("Notice"));
    QCOMPARE(QCoreApplication::translate("FormMsgCenter", "%1提示").arg(QString()), QStringLiteral("Notice"));
    QCOMPARE(QCoreApplication::translate("MainWindow", "提示"), QStringLiteral("Notice"));
    // The button and the page it opens.
    QCOMPARE(QCoreApplication::translate("MainWindow", "补帧"), QCoreApplication::translate("FormSubJobList_offline", "补帧"));
}

QTEST_MAIN(tst_EnglishTextsWhole)
#include "tst_EnglishTextsWhole.moc"
