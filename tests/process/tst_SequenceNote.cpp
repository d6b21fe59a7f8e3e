// Noting a request's sequence number: last by default, where kSn stands otherwise, values set
// alongside, both notes in order, nothing at all without a table.

#include "SequenceNote.h"

#include <QStringList>
#include <QtTest>

namespace {

// Keeps setter calls as text in one list, so a note can be judged by which setters it ran, with
// what arguments and in what order. Each data row carries an index into the notes built in
// notes(); the chosen note is called with 41 and the list is compared with the row's expectation.
// A separate test calls notes bound to a null table.
struct Table
{
    QStringList calls;
    void setSn(int sn) { calls << QStringLiteral("sn %1").arg(sn); }
    void setSnOf(qint64 id, int sn) { calls << QStringLiteral("sn of %1: %2").arg(id).arg(sn); }
    void setSnFirst(int sn, QString project, QString order)
    {
        calls << QStringLiteral("sn %1 first: %2 %3").arg(sn).arg(project, order);
    }
    void setPath(QString path) { calls << QStringLiteral("path ") + path; }
};

} // namespace

class TestSequenceNote : public QObject
{
    Q_OBJECT

private slots:
    void notes_data();
    void notes();
    void noTableNotesNothing();
};

void TestSequenceNote::notes_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("number only") << 0 << QStringList{QStringLiteral("sn 41")};
    // The id is 2^53 + 1, which a double cannot hold: a detour through double would give
    // 9007199254740992 and fail the row.
    QTest::newRow("number last") << 1 << QStringList{QStringLiteral("sn of 9007199254740993: 41")};
    QTest::newRow("number first") << 2 << QStringList{QStringLiteral("sn 41 first: P1 DD2")};
    QTest::newRow("number, then a value") << 3 << QStringList{QStringLiteral("sn 41"), QStringLiteral("path /a/b")};
}

void TestSequenceNote::notes()
{
    QFETCH(int, which);
    QFETCH(QStringList, expected);
    Table table;
    // All four notes are built for each row but only one is called, so a note that ran its setter
    // while being built would leave extra entries. Their order must match the `which` numbers.
    const seqnote::Note notes[] = {
        seqnote::noteSn(&table, &Table::setSn),
        seqnote::noteSn(&table, &Table::setSnOf, Q_INT64_C(9007199254740993)),
        seqnote::noteSn(&table, &Table::setSnFirst, seqnote::kSn, QStringLiteral("P1"), QStringLiteral("DD2")),
        seqnote::both(seqnote::noteSn(&table, &Table::setSn),
                      seqnote::noteValues(&table, &Table::setPath, QStringLiteral("/a/b"))),
    };
    notes[which](41);
    QCOMPARE(table.calls, expected);
}

void TestSequenceNote::noTableNotesNothing()
{
    Table *none = nullptr;
    seqnote::both(seqnote::noteSn(none, &Table::setSn), seqnote::noteValues(none, &Table::setPath, QStringLiteral("/x")))(3);
    seqnote::noteSn(none, &Table::setSnFirst, seqnote::kSn, QString(), QString())(3);
    QVERIFY(true);  // reaching here: no call through a null table
}

QTEST_MAIN(TestSequenceNote)
#include "tst_SequenceNote.moc"
