// Paths out of the drop box's text: addresses of one drop and of typed text, escapes, and what a
// drop adds beside the paths already taken.

#include "DroppedPaths.h"

#include <QtTest>

// Checks the two steps that turn text from the drop box into a list of files. The first reads text
// into paths, and the second sorts those paths into added, duplicate and missing ones. Each step
// has a "_data" slot whose rows Qt Test feeds to the slot of the same name without that suffix,
// one run per row. The existence check is passed in as a function, so the invented paths need
// nothing on the disk.
class TestDroppedPaths : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void take_data();
    void take();
};

void TestDroppedPaths::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("paths");

    QTest::newRow("two files of one drop") << QStringLiteral("file:///home/u/a.max\nfile:///home/u/b.max\n")
                                           << QStringList{QStringLiteral("/home/u/a.max"), QStringLiteral("/home/u/b.max")};
    // The carriage return must go along with the line feed; if it stayed, the path would end in an
    // unseen "\r" and the comparison would fail.
    QTest::newRow("line breaks of another system") << QStringLiteral("file:///home/u/a.max\r\nfile:///home/u/b.max\r\n")
                                                   << QStringList{QStringLiteral("/home/u/a.max"), QStringLiteral("/home/u/b.max")};
    // Escapes are bytes of UTF-8, not characters: "%E9%A1%B9" together gives the one character 项.
    QTest::newRow("escaped space and Chinese")
        << QStringLiteral("file:///home/u/my%20scene.max\nfile:///home/u/%E9%A1%B9%E7%9B%AE/%E8%B4%B4%E5%9B%BE.jpg")
        << QStringList{QStringLiteral("/home/u/my scene.max"), QStringLiteral("/home/u/项目/贴图.jpg")};
    // A space does not end an address, so splitting the text at white space would cut this path in
    // two.
    QTest::newRow("unescaped space and Chinese") << QStringLiteral("file:///home/u/我的 场景.max")
                                                 << QStringList{QStringLiteral("/home/u/我的 场景.max")};
    // The host stays in the path behind two slashes; without it the share could not be told from a
    // local folder.
    QTest::newRow("a host") << QStringLiteral("file://nas/share/a.max") << QStringList{QStringLiteral("//nas/share/a.max")};
    QTest::newRow("a folder") << QStringLiteral("file:///home/u/set1/") << QStringList{QStringLiteral("/home/u/set1/")};
    QTest::newRow("typed text, trimmed") << QStringLiteral("  /home/u/typed one.max \n")
                                         << QStringList{QStringLiteral("/home/u/typed one.max")};
    // Here "file:" also occurs within "profile:1"; cutting at each "file:" would leave
    // "/home/u/pro" and "1/a.max".
    QTest::newRow("\"file:\" inside a name is no address") << QStringLiteral("file:///home/u/profile:1/a.max")
                                                          << QStringList{QStringLiteral("/home/u/profile:1/a.max")};
    QTest::newRow("typed text before an address") << QStringLiteral("/typed.max file:///home/u/a.max")
                                                  << QStringList{QStringLiteral("/typed.max"), QStringLiteral("/home/u/a.max")};
    QTest::newRow("nothing") << QString() << QStringList{};
    QTest::newRow("white space only") << QStringLiteral(" \n\t ") << QStringList{};
    // Both addresses are empty after the scheme, so neither may add an empty path.
    QTest::newRow("a bare scheme") << QStringLiteral("file: \nfile:") << QStringList{};
}

void TestDroppedPaths::parse()
{
    QFETCH(QString, text);
    QFETCH(QStringList, paths);
    QCOMPARE(droppedpaths::parse(text), paths);
}

void TestDroppedPaths::take_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("duplicates");
    QTest::addColumn<QStringList>("missing");

    // The name "/gone" must match the one that the existence check in take() rejects.
    const QString a = QStringLiteral("/a"), b = QStringLiteral("/b"), gone = QStringLiteral("/gone");
    QTest::newRow("new paths in order") << QStringList{b, a} << QStringList{} << QStringList{b, a} << QStringList{} << QStringList{};
    // The result holds what is new: "/a" is reported as a duplicate and not repeated in the added
    // list.
    QTest::newRow("taken before") << QStringList{a, b} << QStringList{a} << QStringList{b} << QStringList{a} << QStringList{};
    // Nothing was taken before, so the second "/a" has to be compared with the paths added earlier
    // in the same call.
    QTest::newRow("twice in one drop") << QStringList{a, a} << QStringList{} << QStringList{a} << QStringList{a} << QStringList{};
    QTest::newRow("not on the disk") << QStringList{gone, a} << QStringList{} << QStringList{a} << QStringList{} << QStringList{gone};
}

void TestDroppedPaths::take()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, taken);
    QFETCH(QStringList, added);
    QFETCH(QStringList, duplicates);
    QFETCH(QStringList, missing);
    // Stands in for the look at the disk: every path exists except "/gone".
    const droppedpaths::Intake_c intake = droppedpaths::take(paths, taken, [](const QString &p) { return p != QLatin1String("/gone"); });
    QCOMPARE(intake.added, added);
    QCOMPARE(intake.duplicates, duplicates);
    QCOMPARE(intake.missing, missing);
}

QTEST_GUILESS_MAIN(TestDroppedPaths)
#include "tst_DroppedPaths.moc"
