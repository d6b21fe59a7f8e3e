// The batch choice's rules for a save's answer: what the farm saved is added to the batches a page
// holds, by id, whether the farm answers with the saved row alone or with the whole list; the batch
// saved is found in either; the job window's box keeps the user's pick or takes the batch saved.

#include "BatchChoice.h"

#include <QComboBox>
#include <QtTest>

namespace {

// "1=a,2=b": batches by id and name, in that order ("" none).
QList<RecvProjectBatch_c> batches(const QString &text)
{
    QList<RecvProjectBatch_c> out;
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.append({item.section(QLatin1Char('='), 0, 0).toLongLong(), item.section(QLatin1Char('='), 1)});
    return out;
}

QString text(const QList<RecvProjectBatch_c> &list)
{
    QStringList items;
    for (const RecvProjectBatch_c &b : list)
        items << QStringLiteral("%1=%2").arg(b.id).arg(b.name);
    return items.join(QLatin1Char(','));
}

QString boxText(const QComboBox &box, const QList<qint64> &ids)
{
    QList<RecvProjectBatch_c> list;
    for (int i = 0; i < box.count(); ++i)
        list.append({ids.value(i, -1), box.itemText(i)});
    return text(list);
}

} // namespace

class tst_BatchChoice : public QObject
{
    Q_OBJECT
private slots:
    void savedRowsJoinTheHeldBatches_data();
    void savedRowsJoinTheHeldBatches();
    void theBatchSaved_data();
    void theBatchSaved();
    void theChoiceAfterASave_data();
    void theChoiceAfterASave();
};

void tst_BatchChoice::savedRowsJoinTheHeldBatches_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("merged");
    QTest::newRow("the saved row alone") << "1=a,2=b" << "9=669974" << "1=a,2=b,9=669974";
    QTest::newRow("the whole list, the new batch last") << "1=a,2=b" << "1=a,2=b,9=77" << "1=a,2=b,9=77";
    // The page's order holds; the farm's order only places what is new.
    QTest::newRow("the whole list in another order") << "1=a,2=b" << "9=77,2=b,8=76,1=a" << "1=a,2=b,9=77,8=76";
    QTest::newRow("a known id renamed") << "1=a,2=b" << "2=bb" << "1=a,2=bb";
    // A batch the answer leaves out is still the farm's: nothing is dropped.
    QTest::newRow("a whole list without a held batch") << "1=a,2=b" << "2=b,9=77" << "1=a,2=b,9=77";
    QTest::newRow("nothing held") << "" << "9=77" << "9=77";
    QTest::newRow("no rows") << "1=a" << "" << "1=a";
    QTest::newRow("an id twice in the answer") << "1=a" << "9=77,9=78" << "1=a,9=78";
    // Batches are told apart by id: a second batch of a held name is another batch.
    QTest::newRow("a new id of a held name") << "1=a" << "9=a" << "1=a,9=a";
}

void tst_BatchChoice::savedRowsJoinTheHeldBatches()
{
    QFETCH(QString, held);
    QFETCH(QString, saved);
    QFETCH(QString, merged);
    QCOMPARE(text(mergeSavedBatches(batches(held), batches(saved))), merged);
}

void tst_BatchChoice::theBatchSaved_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("name");   // the name the batch window sent
    QTest::addColumn<qint64>("id");
    QTest::newRow("the saved row alone") << "9=669974" << "669974" << qint64(9);
    QTest::newRow("the whole list, the saved batch last") << "1=a,2=b,9=77" << "77" << qint64(9);
    QTest::newRow("the whole list, the saved batch first") << "9=77,1=a,2=b" << "77" << qint64(9);
    QTest::newRow("the saved row alone, of another name") << "9=077" << "77" << qint64(9);
    QTest::newRow("a whole list without it") << "1=a,2=b" << "77" << qint64(-1);
    QTest::newRow("no rows") << "" << "77" << qint64(-1);
}

void tst_BatchChoice::theBatchSaved()
{
    QFETCH(QString, saved);
    QFETCH(QString, name);
    QFETCH(qint64, id);
    QCOMPARE(savedBatchId(batches(saved), name), id);
}

void tst_BatchChoice::theChoiceAfterASave_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<int>("picked");      // the item the user chose, -1 none
    QTest::addColumn<QString>("saved");
    QTest::addColumn<qint64>("chooseId"); // -1: the answer chooses nothing
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("current");
    QTest::newRow("late, a pick") << "1=a,2=b" << 0 << "9=77" << qint64(-1) << "1=a,2=b,9=77" << "a";
    QTest::newRow("late, a pick, the whole list") << "1=a,2=b" << 0 << "1=a,2=b,9=77" << qint64(-1) << "1=a,2=b,9=77" << "a";
    QTest::newRow("late, a picked batch renamed") << "1=a,2=b" << 0 << "1=aa" << qint64(-1) << "1=aa,2=b" << "aa";
    // No pick: the last batch is shown, as for a list.
    QTest::newRow("late, no pick") << "1=a,2=b" << -1 << "9=77" << qint64(-1) << "1=a,2=b,9=77" << "77";
    QTest::newRow("awaited, a pick before") << "1=a,2=b" << 0 << "9=77" << qint64(9) << "1=a,2=b,9=77" << "77";
    QTest::newRow("awaited, the saved batch not last") << "1=a,2=b" << 0 << "9=77,8=zz" << qint64(9) << "1=a,2=b,9=77,8=zz"
                                                       << "77";
    QTest::newRow("awaited into an empty choice") << "" << -1 << "9=77" << qint64(9) << "9=77" << "77";
}

void tst_BatchChoice::theChoiceAfterASave()
{
    QFETCH(QString, held);
    QFETCH(int, picked);
    QFETCH(QString, saved);
    QFETCH(qint64, chooseId);
    QFETCH(QString, offered);
    QFETCH(QString, current);
    QComboBox box;
    QList<qint64> ids;
    std::optional<qint64> pick;
    fillBatchChoice(&box, ids, pick, batches(held), true);
    if (picked >= 0) {
        box.setCurrentIndex(picked);
        pick = ids.at(picked);
    }
    mergeIntoBatchChoice(&box, ids, pick, batches(saved), chooseId);
    QCOMPARE(boxText(box, ids), offered);
    QCOMPARE(box.currentText(), current);
    // What is shown is what a later list keeps: the pick, or the batch the answer chose.
    const qint64 shown = ids.value(box.currentIndex(), -1);
    if (chooseId >= 0 || picked >= 0)
        QCOMPARE(pick.value_or(-1), shown);
    else
        QVERIFY(!pick);
    // A later list of the same ask keeps it.
    fillBatchChoice(&box, ids, pick, batches(offered), true);
    QCOMPARE(box.currentText(), current);
}

QTEST_MAIN(tst_BatchChoice)
#include "tst_BatchChoice.moc"
