// In English the texts of the list pages and the job window are whole at the window's default
// size: no button narrower than its text, no column header narrower than its label, no hint
// wider than its box; a message longer than its box can be scrolled. The boxes' titles are
// "Notice" as everywhere, and the page "Re-render frames" opens carries that name.

#include "Dialog.h"
#include "Form.h"
#include "FormCreateProjectJob.h"
#include "FormJobList_offline.h"
#include "FormProjectDrivers.h"
#include "FormSkyDrive_online.h"
#include "TempEnv.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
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
