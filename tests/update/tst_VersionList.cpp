// Reading version lists and resolving where each item lands.

#include "QtRegistry.h"
#include "TempEnv.h"
#include "UpdateTargets.h"
#include "VersionList.h"
#include "WinPath.h"

#include <QDir>
#include <QtTest>

namespace {

QStringList strs(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out << QString::fromUtf8(item);
    return out;
}

} // namespace

class tst_VersionList : public QObject
{
    Q_OBJECT

private slots:
    void lists_data();
    void lists();
    void notXml();
    void pluginTargets_data();
    void pluginTargets();
    void clientAndUpdateTargets_data();
    void clientAndUpdateTargets();
    void linkOutOfTheRootIsRefused();
    void registryReadKeepsItsLimits();
};

void tst_VersionList::lists_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("files");   // name|path|hash per item
    QTest::addColumn<QStringList>("plugins");
    QTest::addColumn<QStringList>("regs");    // name|hash
    QTest::addColumn<QStringList>("bats");

    QTest::newRow("one file") << QByteArray("<r version=\"1\"><files><file name=\"a.dll\" path=\"/bin\" hashCode=\"h\"/></files></r>")
                              << strs({"a.dll|/bin|h"}) << QStringList() << QStringList() << QStringList();
    QTest::newRow("repeated groups in document order")
        << QByteArray("<r><files><f name=\"1\"/></files><regs><x name=\"r\" hashCode=\"rh\"/></regs>"
                      "<files><g name=\"2\" path=\"/p\"/></files><bats><b name=\"b.bat\" hashCode=\"bh\"/></bats>"
                      "<plugins><p name=\"x.gup\" path=\"/1/2014/plugins\" hashCode=\"ph\"/></plugins></r>")
        << strs({"1||", "2|/p|"}) << strs({"x.gup|/1/2014/plugins|ph"}) << strs({"r|rh"})
        << strs({"b.bat|bh"});
    QTest::newRow("Files with a capital F is no group")
        << QByteArray("<r><Files><f name=\"1\"/></Files><files><f name=\"2\"/></files></r>")
        << strs({"2||"}) << QStringList() << QStringList() << QStringList();
    QTest::newRow("comment and text inside a group are skipped")
        << QByteArray("<r><files><!-- old --><f name=\"1\" hashCode=\"h\"/>text<f name=\"2\"/></files></r>")
        << strs({"1||h", "2||"}) << QStringList() << QStringList() << QStringList();
    QTest::newRow("missing attributes read empty")
        << QByteArray("<r><files><f/></files><regs><f/></regs></r>")
        << strs({"||"}) << QStringList() << strs({"|"}) << QStringList();
    QTest::newRow("no groups") << QByteArray("<r version=\"2\"/>") << QStringList() << QStringList() << QStringList()
                               << QStringList();
}

void tst_VersionList::lists()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, files);
    QFETCH(QStringList, plugins);
    QFETCH(QStringList, regs);
    QFETCH(QStringList, bats);
    VersionList list;
    QStringList log;
    QVERIFY(VersionList::parse(xml, &list, &log));
    QStringList got;
    for (const FileItem &i : list.files)
        got << i.name + QLatin1Char('|') + i.path + QLatin1Char('|') + i.hashCode;
    QCOMPARE(got, files);
    got.clear();
    for (const PluginItem &i : list.plugins) {
        got << i.name + QLatin1Char('|') + i.path + QLatin1Char('|') + i.hashCode;
        QVERIFY(i.localPath.isEmpty());
    }
    QCOMPARE(got, plugins);
    got.clear();
    for (const RegItem &i : list.regs)
        got << i.name + QLatin1Char('|') + i.hashCode;
    QCOMPARE(got, regs);
    got.clear();
    for (const BatItem &i : list.bats)
        got << i.name + QLatin1Char('|') + i.hashCode;
    QCOMPARE(got, bats);
    QVERIFY(log.first().startsWith(QLatin1String("version:\"")));
}

void tst_VersionList::notXml()
{
    VersionList list;
    list.files << FileItem{QStringLiteral("stale"), QString(), QString()};
    QStringList log;
    QVERIFY(!VersionList::parse("<r><files><f name=\"1\"/></r>", &list, &log));
    QCOMPARE(list.count(), 0);
    QCOMPARE(log, QStringList{QStringLiteral("parse error !")});
    QVERIFY(!VersionList::parse("", &list, &log));
    QVERIFY(!VersionList::parse("HTTP/1.1 302 Found", &list, &log));
}

void tst_VersionList::pluginTargets_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("target"); // below the drive root

    QTest::newRow("max 2013 sub folder") << "/1/2013/plugins/sub" << "t.gup" << int(UpdateTargets::Target)
                                         << "D/Max2013/plugins/sub/t.gup";
    QTest::newRow("maya 2014 three parts") << "/2/2014" << "k.py" << int(UpdateTargets::Target) << "E/Maya2014/k.py";
    QTest::newRow("max 2012 through MAX-1:804 only") << "/1/2012/plugins" << "t.gup" << int(UpdateTargets::Target)
                                                     << "D/Max2012cn/plugins/t.gup";
    QTest::newRow("host folder without trailing separator") << "/1/2015" << "t.gup" << int(UpdateTargets::Target)
                                                            << "D/Max2015/t.gup";
    QTest::newRow("backslashes") << "\\1\\2013\\plugins" << "t.gup" << int(UpdateTargets::Target)
                                 << "D/Max2013/plugins/t.gup";
    QTest::newRow("max 2008") << "/1/2008/x" << "t.gup" << int(UpdateTargets::NoHost) << "";
    QTest::newRow("kind 3") << "/3/2014/x" << "t.gup" << int(UpdateTargets::NoHost) << "";
    QTest::newRow("maya 2016") << "/2/2016" << "k.py" << int(UpdateTargets::NoHost) << "";
    QTest::newRow("two parts") << "/1" << "t.gup" << int(UpdateTargets::NoHost) << "";
    QTest::newRow("max 2014 not installed") << "/1/2014/plugins" << "t.gup" << int(UpdateTargets::HostMissing) << "";
    QTest::newRow("climbs out of the host") << "/1/2013/../../x" << "t.gup" << int(UpdateTargets::Refused) << "";
    QTest::newRow("name with a separator") << "/1/2013/plugins" << "..\\t.gup" << int(UpdateTargets::Refused) << "";
    QTest::newRow("drive in the path") << "/1/2013/C:/x" << "t.gup" << int(UpdateTargets::Refused) << "";
}

void tst_VersionList::pluginTargets()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(int, outcome);
    QFETCH(QString, target);
    TempEnv env;
    using platform::RegHive;
    const QString max = QStringLiteral("SOFTWARE\\Autodesk\\3dsMax\\");
    const QString dir = QStringLiteral("Installdir");
    platform::regWriteString(RegHive::LocalMachine, max + QStringLiteral("15.0"), dir, QStringLiteral("D:\\Max2013\\"));
    platform::regWriteString(RegHive::LocalMachine, max + QStringLiteral("17.0"), dir, QStringLiteral("D:\\Max2015"));
    platform::regWriteString(RegHive::LocalMachine, max + QStringLiteral("14.0\\MAX-1:804"), dir,
                             QStringLiteral("d:\\Max2012cn\\"));
    platform::regWriteString(RegHive::LocalMachine, QStringLiteral("SOFTWARE\\Autodesk\\Maya\\2014\\Setup\\InstallPath"),
                             QStringLiteral("MAYA_INSTALL_LOCATION"), QStringLiteral("E:\\Maya2014\\"));
    const UpdateTargets targets(QStringLiteral("/opt/korvane"));
    QString got;
    QCOMPARE(int(targets.pluginFile(PluginItem{name, path, QString(), QString()}, &got)), outcome);
    if (outcome == UpdateTargets::Target) {
        const QString driveRoot = QString::fromStdString(platform::currentWinPathRoots().driveRoot);
        QCOMPARE(got, driveRoot + QLatin1Char('/') + target);
    }
}

void tst_VersionList::clientAndUpdateTargets_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("target");
    QTest::newRow("program folder") << "" << "Korvane" << true << "/opt/korvane/Korvane";
    QTest::newRow("below") << "/bin" << "a.dll" << true << "/opt/korvane/bin/a.dll";
    QTest::newRow("backslash folder") << "\\lang\\en" << "x.qm" << true << "/opt/korvane/lang/en/x.qm";
    QTest::newRow("parent") << "/../etc" << "passwd" << false << "";
    QTest::newRow("drive") << "C:\\Windows" << "x" << false << "";
    QTest::newRow("name parent") << "/bin" << ".." << false << "";
    QTest::newRow("name with slash") << "" << "bin/a.dll" << false << "";
    QTest::newRow("empty name") << "/bin" << "" << false << "";
}

void tst_VersionList::clientAndUpdateTargets()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(bool, ok);
    QFETCH(QString, target);
    const UpdateTargets targets(QStringLiteral("/opt/korvane"), [](const QString &, const QString &) { return QString(); });
    QString got;
    QCOMPARE(targets.clientFile(FileItem{name, path, QString()}, &got) == UpdateTargets::Target, ok);
    if (ok)
        QCOMPARE(got, target);
    if (path.isEmpty()) {
        QCOMPARE(targets.updateFile(name, &got) == UpdateTargets::Target, ok);
        if (ok)
            QCOMPARE(got, QStringLiteral("/opt/korvane/update/") + name);
    }
}

void tst_VersionList::linkOutOfTheRootIsRefused()
{
    QTemporaryDir program;
    QTemporaryDir elsewhere;
    QVERIFY(QFile::link(elsewhere.path(), program.path() + QStringLiteral("/bin")));
    const UpdateTargets targets(program.path(), [](const QString &, const QString &) { return QString(); });
    QString got;
    QCOMPARE(int(targets.clientFile(FileItem{QStringLiteral("a.dll"), QStringLiteral("/bin"), QString()}, &got)),
             int(UpdateTargets::Refused));
    QCOMPARE(int(targets.clientFile(FileItem{QStringLiteral("a.dll"), QStringLiteral("/lib"), QString()}, &got)),
             int(UpdateTargets::Target));
}

void tst_VersionList::registryReadKeepsItsLimits()
{
    TempEnv env;
    using platform::RegHive;
    const QString key = QStringLiteral("SOFTWARE\\Autodesk\\Maya\\2014\\Setup\\InstallPath");
    platform::regWriteString(RegHive::LocalMachine, key, QStringLiteral("v"), QString(511, QLatin1Char('x')));
    QCOMPARE(UpdateTargets::readReg(key, QStringLiteral("v")).size(), 511);
    platform::regWriteString(RegHive::LocalMachine, key, QStringLiteral("v"), QString(512, QLatin1Char('x')));
    QCOMPARE(UpdateTargets::readReg(key, QStringLiteral("v")), QString());
    QByteArray data("E\0:\0\\\0\0\0junk", 12);
    platform::regWriteValue(RegHive::LocalMachine, key, QStringLiteral("v"), 3, data); // type not examined
    QCOMPARE(UpdateTargets::readReg(key, QStringLiteral("v")), QStringLiteral("E:\\"));
    QCOMPARE(UpdateTargets::readReg(key, QStringLiteral("missing")), QString());
}

QTEST_GUILESS_MAIN(tst_VersionList)
#include "tst_VersionList.moc"
