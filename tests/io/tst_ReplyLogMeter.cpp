// Which replies a link logs line by line and which it only counts: a few lines a second, the rest
// of a flood as counts once its second is over.

#include "ReplyLogMeter.h"

#include <QtTest>

using Count = ReplyLogMeter::Count_c;
Q_DECLARE_METATYPE(QVector<ReplyLogMeter::Count_c>)

namespace {

// A reply (module, cmd) at a time in milliseconds.
struct Reply
{
    int module;
    int cmd;
    qint64 at;
};

} // namespace
Q_DECLARE_METATYPE(QVector<Reply>)

class tst_ReplyLogMeter : public QObject
{
    Q_OBJECT

private slots:
    void linesAndCounts_data();
    void linesAndCounts();
};

// Each reply is preceded by due() as the link does; the lines taken and every count handed out
// (the last by takeAll) are compared.
void tst_ReplyLogMeter::linesAndCounts_data()
{
    QTest::addColumn<QVector<Reply>>("replies");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QVector<Count>>("counts");

    const int n = ReplyLogMeter::kLinesPerSecond;
    const auto burst = [](int count, int module, int cmd, qint64 from, qint64 step) {
        QVector<Reply> out;
        for (int i = 0; i < count; ++i)
            out.append(Reply{module, cmd, from + i * step});
        return out;
    };
    QTest::newRow("a few a second: all logged") << burst(3 * n, 255, 12, 0, 1000 / n + 1) << 3 * n << QVector<Count>();
    QTest::newRow("none") << QVector<Reply>() << 0 << QVector<Count>();
    QTest::newRow("a burst in one second") << burst(5000, 255, 12, 0, 0) << n << QVector<Count>{{255, 12, 5000 - n}};
    QTest::newRow("two commands mixed")
        << [&] {
               QVector<Reply> out;
               for (int i = 0; i < 1000; ++i)
                   out.append(Reply{i % 2 ? 1 : 255, i % 2 ? 9999 : 12, 10});
               return out;
           }()
        << n << QVector<Count>{{255, 12, 500 - n / 2}, {1, 9999, 500 - n / 2}};
    // 5,000 a second for three seconds: each second's first replies logged, each second's rest
    // counted and handed out once that second is over.
    QTest::newRow("a flood of three seconds") << burst(15000, 255, 12, 0, 0)
                                                     + [] {
                                                           QVector<Reply> out;
                                                           for (int i = 0; i < 15000; ++i)
                                                               out.append(Reply{1, 9999, 5000 + i / 5});
                                                           return out;
                                                       }()
                                              << 4 * n
                                              << QVector<Count>{{255, 12, 15000 - n}, {1, 9999, 5000 - n}, {1, 9999, 5000 - n},
                                                                {1, 9999, 5000 - n}};
}

void tst_ReplyLogMeter::linesAndCounts()
{
    QFETCH(QVector<Reply>, replies);
    QFETCH(int, lines);
    QFETCH(QVector<Count>, counts);
    ReplyLogMeter meter;
    int taken = 0;
    QVector<Count> handed;
    qint64 total = 0;
    for (const Reply &r : replies) {
        handed += meter.due(r.at);
        if (meter.take(r.module, r.cmd, r.at))
            ++taken;
    }
    handed += meter.takeAll();
    QVERIFY(!meter.counting());
    QCOMPARE(taken, lines);
    QCOMPARE(handed, counts);
    for (const Count &c : qAsConst(handed))
        total += c.replies;
    QCOMPARE(total + taken, qint64(replies.size()));   // every reply is either a line or counted
}

QTEST_GUILESS_MAIN(tst_ReplyLogMeter)
#include "tst_ReplyLogMeter.moc"
