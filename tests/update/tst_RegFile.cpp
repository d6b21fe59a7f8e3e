// The .reg importer: both file formats, every line form, and a bad line that writes nothing.

#include "QtRegistry.h"
#include "RegFile.h"
#include "TempEnv.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;

namespace {

// Puts the little-endian byte order mark before the text. The code units are copied as they lie in
// memory, so this holds on a little-endian machine.
QByteArray utf16File(const QString &text)
{
    QByteArray out("\xFF\xFE", 2);
    out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return out;
}

// The bytes a registry string holds: the + 1 takes in the closing null, so "%A%" gives (3 + 1) * 2
// = 8 bytes.
QByteArray utf16Bytes(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), (text.size() + 1) * 2);
}

// The .reg texts below spell out the same key under HKEY_CURRENT_USER, so both must change
// together.
const QString kKey = QStringLiteral("Software\\Halvorn\\Test");

QString program()
{
    return QString::fromLocal8Bit(qgetenv("KORVANE_TEST_BIN")) + QStringLiteral("/regimport");
}

} // namespace

// Qt Test runs a slot ending in _data first to fill the table, then the slot of the same name once
// for each row.
class tst_RegFile : public QObject
{
    Q_OBJECT

private slots:
    void everyLineForm_data();
    void everyLineForm();
    void deletions();
    void badFiles_data();
    void badFiles();
    void programImportsAtomically();
};

void tst_RegFile::everyLineForm_data()
{
    QTest::addColumn<bool>("unicode");
    QTest::newRow("REGEDIT4") << false;
    QTest::newRow("Version 5.00, UTF-16LE") << true;
}

void tst_RegFile::everyLineForm()
{
    QFETCH(bool, unicode);
    TempEnv env;
    // hex(2) and hex(7) carry 8-bit text in REGEDIT4, UTF-16LE in 5.00.
    const QString expand = unicode ? QStringLiteral("25,00,41,00,25,00,00,00") : QStringLiteral("25,41,25,00");
    const QString multi = unicode ? QStringLiteral("61,00,00,00,62,00,00,00,00,00") : QStringLiteral("61,00,62,00,00");
    // The backslash at the end of the Blob line carries the value on to the indented next line, so
    // it reads 01 02 ff as one value.
    const QString text = (unicode ? QStringLiteral("Windows Registry Editor Version 5.00") : QStringLiteral("REGEDIT4"))
        + QStringLiteral("\r\n\r\n; a comment\r\n[HKEY_CURRENT_USER\\Software\\Halvorn\\Test]\r\n"
                         "@=\"default\"\r\n"
                         "\"Name\"=\"say \\\"hi\\\" C:\\\\temp 中文\"\r\n"
                         "\"Count\"=dword:0000002a\r\n"
                         "\"Blob\"=hex:01,02,\\\r\n  ff\r\n"
                         "\"Path\"=hex(2):%1\r\n"
                         "\"List\"=hex(7):%2\r\n"
                         "\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n"
                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Autodesk\\3dsMax\\16.0]\r\n"
                         "\"Installdir\"=\"D:\\\\Max2014\\\\\"\r\n")
                               .arg(expand, multi);
    // The Name value has Chinese characters, so the REGEDIT4 row also checks that 8-bit text is
    // read as UTF-8.
    const RegFileResult parsed = parseRegFile(unicode ? utf16File(text) : text.toUtf8());
    QVERIFY2(parsed.ok, qPrintable(parsed.error));
    RegistryStore store;
    QCOMPARE(int(store.applyBatch(parsed.ops)), int(RegResult::Ok));

    // An empty value name stands for the key's default value, written as @ in the file.
    QCOMPARE(regReadString(RegHive::CurrentUser, kKey, QString()), QStringLiteral("default"));
    QCOMPARE(regReadString(RegHive::CurrentUser, kKey, QStringLiteral("Name")), QStringLiteral("say \"hi\" C:\\temp 中文"));
    quint32 n = 0;
    QVERIFY(regReadDword(RegHive::CurrentUser, kKey, QStringLiteral("Count"), &n));
    // dword digits are hexadecimal: 2a is 2 * 16 + 10 = 42.
    QCOMPARE(n, 42u);
    quint32 type = 0;
    QByteArray data;
    QCOMPARE(int(regReadValue(RegHive::CurrentUser, kKey, QStringLiteral("Blob"), &type, &data)), int(RegResult::Ok));
    QCOMPARE(type, quint32(REG_BINARY));
    QCOMPARE(data, QByteArray("\x01\x02\xff", 3));
    QCOMPARE(int(regReadValue(RegHive::CurrentUser, kKey, QStringLiteral("Path"), &type, &data)), int(RegResult::Ok));
    QCOMPARE(type, quint32(REG_EXPAND_SZ));
    // Both rows expect the same stored bytes, so the 8-bit text of REGEDIT4 has to be widened to
    // UTF-16 on import.
    QCOMPARE(data, utf16Bytes(QStringLiteral("%A%")));
    QCOMPARE(int(regReadValue(RegHive::CurrentUser, kKey, QStringLiteral("List"), &type, &data)), int(RegResult::Ok));
    QCOMPARE(type, quint32(REG_MULTI_SZ));
    // Two bytes each for a, null, b, null and the null that ends the list make 10. The length is
    // given because the literal would otherwise stop at its first null.
    QCOMPARE(data, QByteArray("a\0\0\0b\0\0\0\0\0", 10));
    QCOMPARE(int(regReadValue(RegHive::CurrentUser, kKey, QStringLiteral("Q"), &type, &data)), int(RegResult::Ok));
    QCOMPARE(type, quint32(REG_QWORD));
    // The second key line switches hive, and the doubled backslashes become single ones, the last
    // one included.
    QCOMPARE(regReadString(RegHive::LocalMachine, QStringLiteral("SOFTWARE\\Autodesk\\3dsMax\\16.0"),
                           QStringLiteral("Installdir")),
             QStringLiteral("D:\\Max2014\\"));
}

void tst_RegFile::deletions()
{
    // Must come before the first registry write, so that the writes go to the private registry.
    TempEnv env;
    regWriteString(RegHive::CurrentUser, kKey, QStringLiteral("Old"), QStringLiteral("x"));
    regWriteString(RegHive::CurrentUser, kKey, QStringLiteral("Keep"), QStringLiteral("y"));
    regWriteString(RegHive::CurrentUser, kKey + QStringLiteral("\\Sub\\Deep"), QStringLiteral("v"), QStringLiteral("z"));
    // Deleting the absent value Never and the absent key Nothing\Here must not count as an error.
    // The Ignored line must parse but write nothing, or Sub would come back.
    const QByteArray file = "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Halvorn\\Test]\n\"Old\"=-\n\"Never\"=-\n"
                            "[-HKEY_CURRENT_USER\\Software\\Halvorn\\Test\\Sub]\n\"Ignored\"=\"under a deleted key\"\n"
                            "[-HKEY_CURRENT_USER\\Software\\Nothing\\Here]\n";
    const RegFileResult parsed = parseRegFile(file);
    QVERIFY2(parsed.ok, qPrintable(parsed.error));
    RegistryStore store;
    QCOMPARE(int(store.applyBatch(parsed.ops)), int(RegResult::Ok));
    QCOMPARE(regValueNames(RegHive::CurrentUser, kKey), QStringList{QStringLiteral("Keep")});
    // The file names only Sub, so an empty list shows that the deletion took Deep with it.
    QVERIFY(regSubKeys(RegHive::CurrentUser, kKey).isEmpty());
}

void tst_RegFile::badFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    const QByteArray head = "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Halvorn\\Test]\n\"Good\"=\"1\"\n";
    QTest::newRow("no header") << QByteArray("[HKEY_CURRENT_USER\\X]\n") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    // After the two bytes of the mark, five are left, which is no whole number of 2-byte units.
    QTest::newRow("odd UTF-16") << QByteArray("\xFF\xFEW\0i\0n", 7) << 0;
    QTest::newRow("value before a key") << QByteArray("REGEDIT4\n\"a\"=\"b\"\n") << 2;
    QTest::newRow("unknown root") << head + "[HKEY_CLASSES_ROOT\\x]\n" << 4;
    QTest::newRow("whole root deleted") << head + "[-HKEY_CURRENT_USER]\n" << 4;
    QTest::newRow("open bracket") << head + "[HKEY_CURRENT_USER\\x\n" << 4;
    // Nine hex digits, where 32 bits hold eight at most.
    QTest::newRow("bad dword") << head + "\"n\"=dword:123456789\n" << 4;
    QTest::newRow("bad hex") << head + "\"n\"=hex:1,zz\n" << 4;
    QTest::newRow("unknown form") << head + "\"n\"=qword:1\n" << 4;
    QTest::newRow("unterminated string") << head + "\"n\"=\"abc\n" << 4;
    QTest::newRow("bad escape") << head + "\"n\"=\"a\\qb\"\n" << 4;
    QTest::newRow("no equals") << head + "\"n\" \"v\"\n" << 4;
    QTest::newRow("stray text") << head + "garbage\n" << 4;
}

void tst_RegFile::badFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    const RegFileResult parsed = parseRegFile(file);
    QVERIFY(!parsed.ok);
    // Holds even where the Good line was parsed first, so a caller has no half list to apply.
    QVERIFY(parsed.ops.empty());
    QCOMPARE(parsed.errorLine, line);
    QVERIFY(!parsed.error.isEmpty());
}

void tst_RegFile::programImportsAtomically()
{
    TempEnv env;
    QTemporaryDir dir;
    regWriteString(RegHive::CurrentUser, kKey, QStringLiteral("Language"), QStringLiteral("zh"));
    // Counted after the test's own write, so a later difference comes from the program.
    const quint64 before = regChangeCount(RegHive::CurrentUser);

    // Gives the program's exit code, or -100 when it does not start or does not finish within ten
    // seconds.
    auto run = [&](const QByteArray &content) {
        const QString path = dir.path() + QStringLiteral("/in.reg");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        // Closing flushes the bytes to disk before the other process reads them.
        f.close();
        QProcess p;
        p.start(program(), {path});
        if (!p.waitForFinished(10000))
            return -100;
        return p.exitCode();
    };
    // A bad last line: nothing of the good lines before it lands.
    QCOMPARE(run("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Halvorn\\Test]\n\"Language\"=\"en-us\"\n\"x\"=bad\n"), 2);
    // An unchanged count also rules out a write that was made and then undone.
    QCOMPARE(regChangeCount(RegHive::CurrentUser), before);
    QCOMPARE(regReadString(RegHive::CurrentUser, kKey, QStringLiteral("Language")), QStringLiteral("zh"));
    // A good file: every change in one write.
    QCOMPARE(run(utf16File(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                          "[HKEY_CURRENT_USER\\Software\\Halvorn\\Test]\r\n\"Language\"=\"en-us\"\r\n"
                                          "\"n\"=dword:00000001\r\n"))),
             0);
    // Two values change but the count grows by one, so they went in as one batch.
    QCOMPARE(regChangeCount(RegHive::CurrentUser), before + 1);
    QCOMPARE(regReadString(RegHive::CurrentUser, kKey, QStringLiteral("Language")), QStringLiteral("en-us"));
    QProcess usage;
    usage.start(program(), QStringList());
    QVERIFY(usage.waitForFinished(10000));
    // A call without a file has its own exit code, apart from 0 for success and 2 for a bad file.
    QCOMPARE(usage.exitCode(), 1);
}

QTEST_GUILESS_MAIN(tst_RegFile)
#include "tst_RegFile.moc"
