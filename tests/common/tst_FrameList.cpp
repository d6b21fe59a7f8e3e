// Frame lists: what each item yields, and the verdict of a typed list against an order's frames.

#include "FrameList.h"

#include <QRandomGenerator>
#include <QtTest>

// Tests reading a text into runs of frames, and the verdict that compares a typed list with an
// order. Tables of small cases fix the syntax and the verdicts, and a randomized test compares the
// verdict with frames written out one by one. Two further tests bound the step count that the
// check reports, so the load of the machine has no say in the result. The helpers build expected
// frames and orders whose prime steps share no small common multiple. The declaration here lets Qt
// Test carry a verdict through its data table.
Q_DECLARE_METATYPE(FrameList::Verdict)

namespace {
// The odd primes from 3, as many as asked.
QVector<int> oddPrimes(int count)
{
    QVector<int> primes;
    // Starts at 3 and visits odd numbers, so 2 never appears; callers cover the even step with
    // items of their own. A count of 998 ends at 7907.
    for (int n = 3; primes.size() < count; n += 2) {
        bool prime = true;
        // Trial division up to the square root is enough. For 3, 5 and 7 the loop does not run and
        // they stay prime; for 9 the divisor 3 clears the flag.
        for (int d = 3; d * d <= n && prime; d += 2)
            prime = n % d != 0;
        if (prime)
            primes.append(n);
    }
    return primes;
}

// Every frame of [low, high] as two items of step 2, beside the multiples of many odd primes:
// steps whose common multiple is far beyond the frames. end: where the prime items stop.
QString primeStepped(int low, int high, int primes, int end)
{
    // One item starts at low and the other one frame later, so together they hold both parities:
    // 1-9:2 and 2-9:2 give 1 to 9.
    QStringList items = {QStringLiteral("%1-%2:2").arg(low).arg(high), QStringLiteral("%1-%2:2").arg(low + 1).arg(high)};
    for (int p : oddPrimes(primes))
        items << QStringLiteral("%1-%2:%3").arg(p).arg(end).arg(p);
    return items.join(QLatin1Char(','));
}

QVector<int> span(int low, int high)
{
    // Both ends are included, so span(1, 3) is 1, 2, 3. A low above high would give an empty list,
    // so callers pass the smaller bound first.
    QVector<int> frames;
    for (int frame = low; frame <= high; ++frame)
        frames.append(frame);
    return frames;
}
} // namespace

class tst_FrameList : public QObject
{
    Q_OBJECT

private slots:
    void framesOfAList_data();
    void framesOfAList();
    void largeItemsAreCountedNotExpanded();
    void emptyTextLeavesValidAlone();
    void verdict_data();
    void verdict();
    void agreesWithTheFramesOneByOne();
    void steppedItemsAreNotWalkedFrameByFrame();
    void primeStepsAreNotWalkedFrameByFrame();
};

void tst_FrameList::framesOfAList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QVector<int>>("frames");

    QTest::newRow("single") << "7" << true << QVector<int>{7};
    QTest::newRow("negative single") << "-5" << true << QVector<int>{-5};
    QTest::newRow("six digits") << "999999" << true << QVector<int>{999999};
    // Six digits are the limit for a number, which also bounds the frames that any item can reach.
    QTest::newRow("seven digits") << "1234567" << false << QVector<int>{};
    QTest::newRow("range") << "1-5" << true << span(1, 5);
    QTest::newRow("reversed range") << "10-1" << true << span(1, 10);
    // The first and last numbers set the range; the middle one must be well formed but has no
    // effect.
    QTest::newRow("middle number only well formed") << "1-5-3" << true << span(1, 3);
    // Without a step and after a positive start, extra dashes are mere separators, so the 3 is
    // positive.
    QTest::newRow("double dash without step") << "5--3" << true << span(3, 5);
    QTest::newRow("many dashes without step") << "2---4" << true << span(2, 4);
    QTest::newRow("step") << "1-10:3" << true << QVector<int>{1, 4, 7, 10};
    // A negative step keeps the typed direction, so the frames come out descending, unlike the
    // plain reversed range above, which is turned to ascend.
    QTest::newRow("negative step") << "10-1:-3" << true << QVector<int>{10, 7, 4, 1};
    QTest::newRow("step zero") << "1-10:0" << false << QVector<int>{};
    QTest::newRow("negative bounds with step") << "-5--1:2" << true << QVector<int>{-5, -3, -1};
    QTest::newRow("negative to positive with step") << "-5-3:4" << true << QVector<int>{-5, -1, 3};
    // The step changes how the same dashes read: the second bound is now -3. The positive step
    // then starts from the lower bound, giving -3, 1, 5.
    QTest::newRow("double dash with step is negative") << "5--3:4" << true << QVector<int>{-3, 1, 5};
    QTest::newRow("double dash with step one") << "5--3:1" << true << span(-3, 5);
    QTest::newRow("negative start without step") << "-3-2" << true << span(-3, 2);
    // After a negative start the second dash is a sign even without a step, in contrast to "5--3".
    QTest::newRow("negative both without step") << "-3--1" << true << span(-3, -1);
    QTest::newRow("three dashes before last with step") << "1---5:2" << false << QVector<int>{};
    QTest::newRow("single takes no step") << "5:2" << false << QVector<int>{};
    // A bad item makes the text invalid, yet the readable items around it still yield their
    // frames.
    QTest::newRow("empty middle item") << "1,,2" << false << QVector<int>{1, 2};
    QTest::newRow("empty last item") << "1,2," << false << QVector<int>{1, 2};
    // Spaces are tolerated around the whole text but not inside it, so " 5" is a bad item and 1
    // alone remains.
    QTest::newRow("space inside") << "1, 5" << false << QVector<int>{1};
    QTest::newRow("semicolon") << "1;5" << false << QVector<int>{};
    // A digit in the Unicode sense is not enough; this one is no ASCII digit and is refused.
    QTest::newRow("full-width digit") << QStringLiteral("１") << false << QVector<int>{};
    QTest::newRow("letters") << "a-b" << false << QVector<int>{};
    QTest::newRow("trailing newline") << "5\n" << true << QVector<int>{5};
    QTest::newRow("dash alone") << "-" << false << QVector<int>{};
    // Neither sorted nor made unique: the second 3 stays and counts towards the frame count.
    QTest::newRow("items kept in order with duplicates") << "3,1-2,3" << true << QVector<int>{3, 1, 2, 3};
    QTest::newRow("surrounding spaces") << "  2-3 " << true << QVector<int>{2, 3};
    QTest::newRow("step past the end") << "1-10:20" << true << QVector<int>{1};
}

void tst_FrameList::framesOfAList()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QVector<int>, frames);
    // Starts as true, so a false afterwards can only come from the read.
    bool readValid = true;
    const FrameList list = FrameList::read(text, &readValid);
    QCOMPARE(readValid, valid);
    QCOMPARE(list.toList(), frames);
    // The count must agree with the expanded list, repeated frames included.
    QCOMPARE(list.frameCount(), qint64(frames.size()));
}

void tst_FrameList::largeItemsAreCountedNotExpanded()
{
    bool valid = true;
    const FrameList widest = FrameList::read(QStringLiteral("-999999-999999,-999999-999999"), &valid);
    QVERIFY(valid);
    // Each item holds 999999 + 999999 + 1 frames, zero included. The same item typed twice counts
    // twice and stays two runs.
    QCOMPARE(widest.frameCount(), qint64(2 * 1999999));
    QCOMPARE(widest.runs().size(), 2);
    QVERIFY(widest.contains(-999999));
    QVERIFY(widest.contains(0));
    QVERIFY(widest.contains(999999));
    QVERIFY(!widest.contains(1000000));
    const FrameList stepped = FrameList::read(QStringLiteral("999999-0:-7"), &valid);
    QVERIFY(stepped.contains(999999));
    QVERIFY(stepped.contains(999999 - 7 * 1000));
    QVERIFY(!stepped.contains(999998));
    // 999999 is 7 * 142857, so the descending run lands exactly on 0; the added 1 counts its first
    // frame.
    QCOMPARE(stepped.frameCount(), qint64(999999 / 7 + 1));
}

void tst_FrameList::emptyTextLeavesValidAlone()
{
    // Tried with both starting values, because an empty text must not write the flag at all. A
    // caller therefore has to set it before the read.
    bool valid = false;
    QVERIFY(FrameList::read(QStringLiteral("   "), &valid).isEmpty());
    QVERIFY(!valid);
    valid = true;
    QVERIFY(FrameList::read(QString(), &valid).isEmpty());
    QVERIFY(valid);
}

void tst_FrameList::verdict_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("order");
    QTest::addColumn<FrameList::Verdict>("verdict");
    using V = FrameList::Verdict;

    QTest::newRow("empty") << "" << "1-100" << V::Empty;
    QTest::newRow("only spaces") << "   " << "1-100" << V::Empty;
    QTest::newRow("below the range") << "0" << "1-100" << V::OutOfRange;
    QTest::newRow("mixed list inside") << "1,50-60,100" << "1-100" << V::Accepted;
    // One frame outside is enough to refuse the whole list.
    QTest::newRow("one frame past the end") << "1-100,101" << "1-100" << V::OutOfRange;
    // The readable frames 1 and 2 are both in the order, but the bad item still decides the
    // verdict.
    QTest::newRow("empty item") << "1,,2" << "1-100" << V::BadFormat;
    QTest::newRow("seven digits") << "1234567" << "1-100" << V::BadFormat;
    QTest::newRow("bad item beside good ones") << "1,x" << "1-100" << V::BadFormat;
    QTest::newRow("reversed inside") << "10-1" << "1-10" << V::Accepted;
    QTest::newRow("double dash typed inside positive order") << "5--3" << "3-5" << V::Accepted;
    // The same text means different frames on the two sides: 3 to 5 as typed, -3 to 5 with the
    // order's step.
    QTest::newRow("double dash typed against stepped order") << "5--3" << "5--3:1" << V::Accepted;
    QTest::newRow("negative frame of a stepped order") << "-3" << "5--3:1" << V::Accepted;
    QTest::newRow("negative frame of an unstepped order") << "-3" << "5--3" << V::OutOfRange;
    QTest::newRow("on the order's step") << "4,7" << "1-10:3" << V::Accepted;
    QTest::newRow("off the order's step") << "5" << "1-10:3" << V::OutOfRange;
    QTest::newRow("order split in two ranges") << "1-100" << "51-100,1-50" << V::Accepted;
    QTest::newRow("order with a gap") << "1-100" << "1-49,51-100" << V::OutOfRange;
    QTest::newRow("two stepped halves cover all") << "1-100" << "1-100:2,2-100:2" << V::Accepted;
    QTest::newRow("stepped halves miss one") << "1-100" << "1-99:2,2-98:2" << V::OutOfRange;
    QTest::newRow("order of single frames") << "3-5" << "3,4,5" << V::Accepted;
    // Bad format speaks of the typed text alone. An order that cannot be read simply holds no
    // frames, so anything typed is outside it.
    QTest::newRow("unreadable order") << "1" << "abc" << V::OutOfRange;
    // The readable part of an order still counts, so 1-10 admits the 5.
    QTest::newRow("partly readable order") << "5" << "abc,1-10" << V::Accepted;
    QTest::newRow("empty order") << "1" << "" << V::OutOfRange;
    QTest::newRow("widest typed and order") << "1-999999" << "1-999999" << V::Accepted;
    QTest::newRow("widest negative items")
        << "-999999-999999,-999999-999999" << "-999999-999999" << V::Accepted;
    QTest::newRow("widest against a shorter order") << "-999999-999999" << "-999999-999998" << V::OutOfRange;
    // Hundreds of stepped items: "1-999999:300,...,300-999999:300" holds every frame once.
    QStringList items;
    for (int k = 1; k <= 300; ++k)
        items << QStringLiteral("%1-999999:300").arg(k);
    const QString allStepped = items.join(QLatin1Char(','));
    QTest::newRow("300 stepped items hold all") << "1-999999" << allStepped << V::Accepted;
    QTest::newRow("300 stepped items, every 7th") << "1-999999:7" << allStepped << V::Accepted;
    QTest::newRow("300 stepped items, reversed and negative step") << "999999-1:-3" << allStepped << V::Accepted;
    QStringList gap = items;
    // Index 136 is the item that starts at 137. Its last frame up to 999000 is 998837, so 999137,
    // 999437 and 999737 are missing.
    gap[136] = QStringLiteral("137-999000:300");   // the last few frames of this class are missing
    QTest::newRow("300 stepped items, one ends early") << "1-999999" << gap.join(QLatin1Char(',')) << V::OutOfRange;
    QTest::newRow("300 stepped items, its missing frame alone") << "999137" << gap.join(QLatin1Char(',')) << V::OutOfRange;
    // Stops at 999036, before the first missing frame 999137, so the shortened item does no harm.
    QTest::newRow("300 stepped items, beside its missing frame") << "1-999036" << gap.join(QLatin1Char(',')) << V::Accepted;
    // Steps 2 and 6 together: the odd frames and the three even classes of 6.
    QTest::newRow("periods of different steps") << "1-999999" << "1-999999:2,2-999999:6,4-999999:6,6-999999:6" << V::Accepted;
    // Prime steps: no small common multiple, so the frames are looked up.
    QTest::newRow("prime steps hold all") << "1-999999" << primeStepped(1, 999999, 998, 999999) << V::Accepted;
    // The step-2 items stop at 999997, but 999998 is a multiple of 31 and is held by that prime's
    // item. Just 999999 is left out.
    QTest::newRow("prime steps, the last frame missing")
        << "1-999999" << primeStepped(1, 999997, 998, 999998) << V::OutOfRange;
    QTest::newRow("prime steps, their own items typed")
        << primeStepped(1, 999999, 998, 999999) << primeStepped(1, 999999, 998, 999999) << V::Accepted;
    // The order begins at 2, and of the typed frames 1, 7, 13 and so on up to 999997 only the 1
    // falls outside.
    QTest::newRow("prime steps, a frame below them") << "1-999999:6" << primeStepped(2, 999998, 300, 999999) << V::OutOfRange;
    QTest::newRow("prime steps, the multiples of 15")
        << "15-999990:15" << primeStepped(2, 999998, 300, 999999) << V::Accepted;
    // Items of one step and class that overlap or meet are one run; a gap between them stays.
    QTest::newRow("pieces of one class meet") << "1-999999" << "1-500000:2,500001-999999:2,2-999998:2,3,5-7:2" << V::Accepted;
    // The missing frame is 500001. The last item does not fill it: it holds 7, 10, 13 and so on,
    // and 500001 is a multiple of 3.
    QTest::newRow("pieces of one class, a gap") << "1-999999" << "1-499999:2,500003-999999:2,2-999998:2,7-999999:3" << V::OutOfRange;
    // The even frames 4, 10, 16 and so on belong to none of the items.
    QTest::newRow("periods of different steps, one class short") << "1-999999" << "1-999999:2,2-999999:6,6-999999:6" << V::OutOfRange;
}

// The range comparison and the walk against every frame written out, on many small lists.
void tst_FrameList::agreesWithTheFramesOneByOne()
{
    // A fixed seed gives the same lists on each run, so a failure can be repeated.
    QRandomGenerator random(56);
    const auto item = [&random] {
        const int a = random.bounded(-30, 60);
        const int b = random.bounded(-30, 60);
        switch (random.bounded(3)) {
        case 0:
            return QString::number(a);
        case 1:
            // The smaller bound goes first, so a negative end always follows a negative start and
            // the double dash after a positive number never arises.
            return QStringLiteral("%1-%2").arg(qMin(a, b)).arg(qMax(a, b));
        default:
            // The upper limit is exclusive: steps run from 1 to 8, never the invalid 0.
            return QStringLiteral("%1-%2:%3").arg(qMin(a, b)).arg(qMax(a, b)).arg(random.bounded(1, 9));
        }
    };
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        QStringList order;
        for (int i = random.bounded(1, 12); i > 0; --i)
            order << item();
        QStringList typed;
        for (int i = random.bounded(1, 4); i > 0; --i)
            typed << item();
        bool valid = true;
        const QVector<int> orderFrames = FrameList::read(order.join(QLatin1Char(',')), &valid).toList();
        const QVector<int> typedFrames = FrameList::read(typed.join(QLatin1Char(',')), &valid).toList();
        QVERIFY(valid);
        // True until a typed frame is not found. Every generated item yields at least one frame,
        // so an empty typed list cannot pass here by default.
        bool within = true;
        for (int frame : typedFrames)
            within = within && orderFrames.contains(frame);
        accepted += within;
        // The check gets the same two texts, so its verdict is held against the plain
        // frame-by-frame answer.
        const FrameList::Verdict verdict = FrameList::check(typed.join(QLatin1Char(',')), order.join(QLatin1Char(',')));
        QVERIFY2(verdict == (within ? FrameList::Verdict::Accepted : FrameList::Verdict::OutOfRange),
                 qPrintable(typed.join(QLatin1Char(',')) + QStringLiteral(" in ") + order.join(QLatin1Char(','))));
    }
    QVERIFY(accepted > 100);   // both answers were met often
}

void tst_FrameList::verdict()
{
    QFETCH(QString, typed);
    QFETCH(QString, order);
    QFETCH(FrameList::Verdict, verdict);
    QCOMPARE(FrameList::check(typed, order), verdict);
}

// Twenty million typed frames against 300 stepped items: walked frame by frame that is billions of
// steps (seconds of a frozen window); compared as ranges it is 300 residues of 300 classes. The
// comparison's own count of its steps is bounded, so the load of the machine does not matter.
void tst_FrameList::steppedItemsAreNotWalkedFrameByFrame()
{
    QStringList order;
    // 300 consecutive starts with step 300 cover each remainder once, so together the items hold
    // every frame from -999999 to 999999.
    for (int k = -999999; k < -999999 + 300; ++k)
        order << QStringLiteral("%1-999999:300").arg(k);
    QStringList typed;
    for (int i = 0; i < 10; ++i)
        typed << QStringLiteral("-999999-999999");
    qint64 steps = 0;
    QCOMPARE(FrameList::check(typed.join(QLatin1Char(',')), order.join(QLatin1Char(',')), &steps),
             FrameList::Verdict::Accepted);
    // The lower bound matters too: a counter left at 0 would satisfy the upper one without proving
    // anything.
    QVERIFY2(steps > 300 * 300 && steps < 1000000, qPrintable(QString::number(steps)));
}

// Two of the widest typed items against a thousand items of prime steps: walked frame by frame
// that is four billion look-ups; looked up in a bit set it is the order's frames marked once and
// the typed span read a word at a time, about four million steps.
void tst_FrameList::primeStepsAreNotWalkedFrameByFrame()
{
    const QString order = primeStepped(-999999, 999999, 998, 999999);
    qint64 steps = 0;
    QCOMPARE(FrameList::check(QStringLiteral("-999999-999999,-999999-999999"), order, &steps),
             FrameList::Verdict::Accepted);
    // The two step-2 items alone mark 1999999 frames and the prime items add nearly as many again,
    // which puts the count between these bounds.
    QVERIFY2(steps > 2000000 && steps < 8000000, qPrintable(QString::number(steps)));
    // Cleared so that the first call's count cannot stand in for the second's.
    steps = 0;
    // Frame 999999 is missing from this order. A refusal has to keep within the same bounds as an
    // acceptance.
    QCOMPARE(FrameList::check(QStringLiteral("-999999-999999"), primeStepped(-999999, 999997, 998, 999998), &steps),
             FrameList::Verdict::OutOfRange);
    QVERIFY2(steps > 2000000 && steps < 8000000, qPrintable(QString::number(steps)));
}

QTEST_APPLESS_MAIN(tst_FrameList)
#include "tst_FrameList.moc"
