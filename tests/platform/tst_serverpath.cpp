// The server-path check and the host-folder tables.

#include "HostTable.h"
#include "ServerPath.h"

#include <QtTest>

using namespace platform;

// Runs tables of cases against the code that cuts a server path into segments, the test for a path
// lying inside a folder, and the registry keys that lead to host program folders. QtTest calls a
// _data slot before the slot of the same name, then runs that slot once per row, so column names
// and types must match the QFETCH lines. installerRows has no table and picks rows out of the
// installer's list directly. The slots share no state, so one can run alone.
class tst_serverpath : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void inside_data();
    void inside();
    void updaterHosts_data();
    void updaterHosts();
    void installerRows();
};

// A refused path expects an empty joined text, and so does the accepted empty path; only the ok
// column tells the two apart.
void tst_serverpath::split_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("joined");
    QTest::newRow("folder below root") << "/bin" << true << "bin";
    QTest::newRow("empty") << "" << true << "";
    // Both slashes separate and a run of them counts once: \bin//sub\x gives bin, sub, x.
    QTest::newRow("mixed separators") << "\\bin//sub\\x" << true << "bin/sub/x";
    // Dots are refused only as a whole segment, so a..b and .c remain ordinary names.
    QTest::newRow("dots in a name") << "/a..b/.c" << true << "a..b/.c";
    QTest::newRow("parent") << "/bin/../../etc" << false << "";
    QTest::newRow("dot") << "/./bin" << false << "";
    QTest::newRow("drive") << "C:\\Windows" << false << "";
    QTest::newRow("drive inside") << "/bin/d:/x" << false << "";
    // Two separators at the very start are refused, although a doubled one further in is merged.
    QTest::newRow("unc") << "\\\\server\\share" << false << "";
    QTest::newRow("unc forward") << "//server/share" << false << "";
    // The explicit length 4 keeps the bytes after the NUL; without it the text would end at "/a"
    // and the row would test nothing.
    QTest::newRow("nul") << QString::fromLatin1("/a\0b", 4) << false << "";
}

void tst_serverpath::split()
{
    QFETCH(QString, path);
    QFETCH(bool, ok);
    QFETCH(QString, joined);
    // Starts filled so that the refused and empty rows also prove the old content is cleared.
    std::vector<std::string> segments{"stale"};
    QCOMPARE(splitServerPath(path.toStdString(), &segments), ok);
    QStringList parts;
    for (const std::string &s : segments)
        parts << QString::fromStdString(s);
    QCOMPARE(parts.join(QLatin1Char('/')), joined);
}

void tst_serverpath::inside_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("inside");
    QTest::newRow("below") << "/opt/k/bin/a" << "/opt/k" << true;
    QTest::newRow("itself") << "/opt/k/" << "/opt/k" << true;
    QTest::newRow("sibling by prefix") << "/opt/kk/a" << "/opt/k" << false;
    // Dots are resolved before the comparison: this becomes /opt/x, while the next row becomes
    // /opt/k/a and is inside.
    QTest::newRow("climbs out") << "/opt/k/../x" << "/opt/k" << false;
    QTest::newRow("climbs back in") << "/opt/x/../k/a" << "/opt/k" << true;
    QTest::newRow("relative") << "k/a" << "/opt/k" << false;
    QTest::newRow("above root") << "/../opt/k" << "/opt/k" << false;
}

void tst_serverpath::inside()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(bool, inside);
    QCOMPARE(isPathInside(path.toStdString(), folder.toStdString()), inside);
}

void tst_serverpath::updaterHosts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QStringList>("keys");
    const QString max = QStringLiteral("SOFTWARE\\Autodesk\\3dsMax\\");
    QTest::newRow("max 2009") << "1" << "2009"
                              << QStringList{max + QStringLiteral("11.0\\MAX-1:409"), max + QStringLiteral("11.0\\MAX-1:804")};
    QTest::newRow("max 2012") << "1" << "2012"
                              << QStringList{max + QStringLiteral("14.0\\MAX-1:409"), max + QStringLiteral("14.0\\MAX-1:804")};
    QTest::newRow("max 2013") << "1" << "2013" << QStringList{max + QStringLiteral("15.0")};
    QTest::newRow("max 2016") << "1" << "2016" << QStringList{max + QStringLiteral("18.0")};
    // 2008 and 2017 lie just past the years that have keys; the answer is an empty list.
    QTest::newRow("max 2008") << "1" << "2008" << QStringList{};
    QTest::newRow("max 2017") << "1" << "2017" << QStringList{};
    QTest::newRow("maya 2014") << "2" << "2014"
                               << QStringList{QStringLiteral("SOFTWARE\\Autodesk\\Maya\\2014\\Setup\\InstallPath")};
    QTest::newRow("maya 2016") << "2" << "2016" << QStringList{};
    QTest::newRow("kind 3") << "3" << "2014" << QStringList{};
    QTest::newRow("kind empty") << "" << "2014" << QStringList{};
}

void tst_serverpath::updaterHosts()
{
    QFETCH(QString, kind);
    QFETCH(QString, year);
    QFETCH(QStringList, keys);
    QStringList got;
    for (const HostFolderKey &k : updaterHostKeys(kind.toStdString(), year.toStdString())) {
        got << QString::fromStdString(k.key);
        QCOMPARE(QString::fromStdString(k.value),
                 kind == QLatin1String("1") ? QStringLiteral("Installdir") : QStringLiteral("MAYA_INSTALL_LOCATION"));
    }
    // Compares count and order too, and is the only check for rows without keys, where the loop
    // never runs.
    QCOMPARE(got, keys);
}

void tst_serverpath::installerRows()
{
    const std::vector<InstallerMaxRow> &rows = installerMaxRows();
    QCOMPARE(int(rows.size()), 20);
    QCOMPARE(QString::fromStdString(installerMaxFolderKey(rows[2]).key),
             QStringLiteral("SOFTWARE\\Autodesk\\3dsMaxDesign\\12.0\\MAX-1:409"));
    QCOMPARE(QString::fromStdString(installerMaxFolderKey(rows[1]).key),
             QStringLiteral("SOFTWARE\\Autodesk\\3dsMax\\12.0\\MAX-1:804"));
    QCOMPARE(QString::fromLatin1(rows.back().rowKey), QStringLiteral("2016_3"));
}

QTEST_GUILESS_MAIN(tst_serverpath)
#include "tst_serverpath.moc"
