/*
 * Tests a registry emulation that keeps each hive in its own text file, working at two levels: the
 * RegistryStore class, which reports RegResult codes, and the reg functions, which take Qt
 * strings. Both levels reach the same files, so a test can write through one and check through the
 * other. Each test runs in its own temporary environment, built before it and dropped after it, so
 * no test sees keys left by another. Tests that need a second process start a helper program,
 * which inherits that environment and therefore opens the same store. Table-driven tests take
 * their rows from the matching function whose name ends in _data.
 */
#include "QtRegistry.h"
#include "Platform.h"
#include "Registry.h"
#include "TempEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace platform;

namespace {

// Mixed case on purpose: toLower() and toUpper() both give a spelling that differs from this one,
// which the case tests rely on.
const QString kSettings = QStringLiteral("Software\\Halvorn\\ZUDuvizi\\Settings");
// The key whose AppData value can be read before anything is written; appDataDefault() covers it.
const QString kShellFolders =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");

// Makes a deep copy, so the result stays valid after a temporary RegValue in the same expression
// is gone, as in bytes(RegValue::fromString("ab").data).
QByteArray bytes(const std::vector<std::uint8_t> &data)
{
    return QByteArray(reinterpret_cast<const char *>(data.data()), static_cast<int>(data.size()));
}

// The way back from bytes(). The size is passed explicitly because registry data may contain zero
// bytes anywhere.
RegValue value(quint32 type, const QByteArray &data)
{
    return RegValue::fromBinary(data.constData(), static_cast<std::size_t>(data.size()), type);
}

} // namespace

// Qt Test calls the private slots by name through the meta-object: init() and cleanup() surround
// every test function, and every single row of a table-driven one. Rows therefore start with no
// store and cannot depend on each other.
class tst_registry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void caseInsensitiveNames_data();
    void caseInsensitiveNames();
    void firstCaseIsKept();
    void valueBuilders_data();
    void valueBuilders();
    void typedValuesRoundTrip_data();
    void typedValuesRoundTrip();
    void missingKeyVersusMissingValue();
    void wrongTypeIsNotRead();
    void deleteAndEnumerate();
    void persistenceAcrossProcesses();
    void concurrentWritersLoseNothing();
    void atomicWriteLeavesNoTempFile();
    void damagedStoreFailsClearly_data();
    void damagedStoreFailsClearly();
    void appDataDefault();
    void location_data();
    void location();
    void changeNotice();
    void batchWriteIsOneChange();
    void batchWithBadNameWritesNothing();

private:
    // The helper must lie in the same folder as the test program; the current folder plays no
    // part.
    QString probe() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/registry_probe"); }
    // Returns the helper's exit code, or -1 if it gave none. Pass output only when the printed
    // text matters.
    int runProbe(const QStringList &args, QByteArray *output = nullptr);

    // Holds a value only between init() and cleanup(). Anything that uses the store, threads and
    // child processes included, has to finish before it is released.
    std::unique_ptr<TempEnv> m_env;
};

void tst_registry::init()
{
    m_env = std::make_unique<TempEnv>();
    // The store creates its folder on the first write; start without it.
    QDir(m_env->registryDir()).removeRecursively();
}

// Qt Test also calls this after a failed check. Releasing here, and not just on the next
// assignment in init(), means the old environment is gone before the new one is built; the
// assignment alone would build the new one first.
void tst_registry::cleanup()
{
    m_env.reset();
}

// Runs the helper to its end and blocks meanwhile. It returns -1 if the program does not start,
// takes longer than 10 seconds or crashes, so -1 never looks like a proper exit code of 0 or a
// RegResult number. On a timeout or failed start, output is left as it was.
int tst_registry::runProbe(const QStringList &args, QByteArray *output)
{
    QProcess p;
    p.start(probe(), args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        // Gives the killed child time to end before the QProcess is destroyed.
        p.waitForFinished(1000);
        return -1;
    }
    if (output)
        *output = p.readAllStandardOutput().trimmed();
    // exitCode() has a meaning only after a normal exit, so a crash is mapped to -1.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Each row gives the spelling used for writing and another for reading; both must lead to the same
// key and value.
void tst_registry::caseInsensitiveNames_data()
{
    QTest::addColumn<QString>("writeKey");
    QTest::addColumn<QString>("writeName");
    QTest::addColumn<QString>("readKey");
    QTest::addColumn<QString>("readName");
    QTest::newRow("same case") << kSettings << "Language" << kSettings << "Language";
    QTest::newRow("lower case") << kSettings << "Language" << kSettings.toLower() << "language";
    QTest::newRow("upper case") << kSettings << "Language" << kSettings.toUpper() << "LANGUAGE";
    // Covers two things at once: a forward slash separates keys just like a backslash, and the
    // case differs in every part.
    QTest::newRow("forward slashes") << kSettings << "InstallDir"
                                     << "software/halvorn/zuduvizi/SETTINGS" << "installdir";
    // Leading, doubled and trailing separators add no empty key names; the path still has just
    // three parts.
    QTest::newRow("doubled separators") << kSettings << "ResultDir"
                                        << "\\Software\\\\Halvorn\\ZUDuvizi\\Settings\\" << "ResultDir";
    // Case folding must reach beyond ASCII. The sharp s is the same in both spellings, while the
    // letters around it change case.
    QTest::newRow("Latin-1 letters") << "Software\\Ärger" << "Größe" << "SOFTWARE\\äRGER" << "GRÖßE";
    QTest::newRow("Cyrillic letters") << "Software\\Рендер" << "Путь" << "software\\рЕНДЕР" << "ПУТЬ";
    // These characters have no case, so only the ASCII part of the key differs between writing and
    // reading.
    QTest::newRow("Chinese names") << "Software\\渲染" << "路径" << "SOFTWARE\\渲染" << "路径";
}

void tst_registry::caseInsensitiveNames()
{
    QFETCH(QString, writeKey);
    QFETCH(QString, writeName);
    QFETCH(QString, readKey);
    QFETCH(QString, readName);

    QVERIFY(regWriteString(RegHive::CurrentUser, writeKey, writeName, QStringLiteral("C:\\渲染\\")));
    QVERIFY(regKeyExists(RegHive::CurrentUser, readKey));
    // Starts as false so that the read has to set it itself.
    bool found = false;
    const QString text = regReadString(RegHive::CurrentUser, readKey, readName, &found);
    QVERIFY(found);
    QCOMPARE(text, QStringLiteral("C:\\渲染\\"));

    // The other hive is another store.
    QVERIFY(!regKeyExists(RegHive::LocalMachine, readKey));
}

// Writes to one key under three spellings. Names are listed as first written, while the data is
// that of the last write.
void tst_registry::firstCaseIsKept()
{
    QVERIFY(regWriteString(RegHive::CurrentUser, kSettings, QStringLiteral("Language"), QStringLiteral("zh-cn")));
    QVERIFY(regWriteString(RegHive::CurrentUser, kSettings.toUpper(), QStringLiteral("LANGUAGE"),
                           QStringLiteral("en-us")));
    QVERIFY(regWriteDword(RegHive::CurrentUser, QStringLiteral("software\\halvorn\\zuduvizi\\settings"),
                          QStringLiteral("IsFirstStart"), 1));

    // An empty path means the top of the hive. A single entry proves that the upper and lower case
    // writes did not open a second branch beside "Software".
    QCOMPARE(regSubKeys(RegHive::CurrentUser, QString()), QStringList{QStringLiteral("Software")});
    QCOMPARE(regSubKeys(RegHive::CurrentUser, QStringLiteral("SOFTWARE\\HALVORN")),
             QStringList{QStringLiteral("ZUDuvizi")});
    // Value names come in the order they were added, not sorted; sorting would put IsFirstStart
    // first.
    QCOMPARE(regValueNames(RegHive::CurrentUser, kSettings),
             (QStringList{QStringLiteral("Language"), QStringLiteral("IsFirstStart")}));
    QCOMPARE(regReadString(RegHive::CurrentUser, kSettings, QStringLiteral("language")), QStringLiteral("en-us"));
}

// The expected bytes are written out by hand, with explicit lengths, because a literal that
// contains zero bytes would otherwise be cut at the first one.
void tst_registry::valueBuilders_data()
{
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("expected");
    // Two characters and the terminator at two bytes each: 61 00 62 00 00 00, six bytes.
    QTest::newRow("string with terminator")
        << quint32(REG_SZ) << bytes(RegValue::fromString("ab").data) << QByteArray("a\0b\0\0\0", 6);
    QTest::newRow("empty string is one terminator")
        << quint32(REG_SZ) << bytes(RegValue::fromString("").data) << QByteArray("\0\0", 2);
    // The character is U+6E32, stored low byte first as 32 6E, then the two-byte terminator.
    QTest::newRow("Chinese as UTF-16LE")
        << quint32(REG_EXPAND_SZ) << bytes(RegValue::fromString("渲", REG_EXPAND_SZ).data)
        << QByteArray("\x32\x6E\0\0", 4);
    // The four UTF-8 bytes are U+1F600. Less 0x10000 that leaves 0xF600, which splits into the
    // pair D83D DE00 and is stored as 3D D8 00 DE.
    QTest::newRow("character outside the BMP as a surrogate pair")
        << quint32(REG_SZ) << bytes(RegValue::fromString("\xF0\x9F\x98\x80").data)
        << QByteArray("\x3D\xD8\x00\xDE\0\0", 6);
    // "a" with its terminator takes 4 bytes, "bc" with its own takes 6, and the closing empty
    // string takes 2, which makes 12.
    QTest::newRow("multi-string ends with an empty string")
        << quint32(REG_MULTI_SZ) << bytes(RegValue::fromMultiString({"a", "bc"}).data)
        << QByteArray("a\0\0\0b\0c\0\0\0\0\0", 12);
    // The number 0x01020304 must be stored as 04 03 02 01 on any host, whatever its own byte
    // order.
    QTest::newRow("dword little-endian")
        << quint32(REG_DWORD) << bytes(RegValue::fromDword(0x01020304u).data) << QByteArray("\x04\x03\x02\x01", 4);
    QTest::newRow("qword little-endian")
        << quint32(REG_QWORD) << bytes(RegValue::fromQword(0x0102030405060708ull).data)
        << QByteArray("\x08\x07\x06\x05\x04\x03\x02\x01", 8);
}

// Checks both directions: the builder's bytes against the expected ones, then the same bytes read
// back through the typed accessors.
void tst_registry::valueBuilders()
{
    QFETCH(quint32, type);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, expected);
    // Compared as hex so that a failure prints zero and unprintable bytes legibly.
    QCOMPARE(data.toHex(), expected.toHex());
    const RegValue v = value(type, data);
    // The numeric and multi-string branches compare with fixed values. A new row of one of these
    // types needs the same value, or these checks must take theirs from the row.
    if (type == REG_DWORD) {
        std::uint32_t n = 0;
        QVERIFY(v.toDword(&n));
        QCOMPARE(n, 0x01020304u);
    } else if (type == REG_QWORD) {
        std::uint64_t n = 0;
        QVERIFY(v.toQword(&n));
        QCOMPARE(n, 0x0102030405060708ull);
    } else if (type == REG_MULTI_SZ) {
        QCOMPARE(v.toMultiString(), (std::vector<std::string>{"a", "bc"}));
    } else {
        // Decoding to UTF-16 and encoding again must give the same bytes, with neither a lost nor
        // a second terminator.
        QCOMPARE(bytes(RegValue::fromUtf16(v.toUtf16(), type).data), expected);
    }
}

// Several rows hold data that does not fit its type. The store has to keep type and bytes exactly
// as given; judging them is left to the typed readers.
void tst_registry::typedValuesRoundTrip_data()
{
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("REG_SZ") << quint32(REG_SZ) << bytes(RegValue::fromString("zh-cn").data);
    // Five bytes are two and a half UTF-16 units; neither padding nor a terminator may be added.
    QTest::newRow("REG_SZ odd size, no terminator") << quint32(REG_SZ) << QByteArray("a\0b\0c", 5);
    // Storing the text instead of the bytes would lose everything from the terminator on.
    QTest::newRow("REG_SZ with bytes after the terminator") << quint32(REG_SZ) << QByteArray("a\0\0\0junk", 8);
    QTest::newRow("REG_EXPAND_SZ") << quint32(REG_EXPAND_SZ) << bytes(RegValue::fromString("%APPDATA%\\x").data);
    QTest::newRow("REG_BINARY odd size") << quint32(REG_BINARY) << QByteArray("\x00\xFF\x25", 3);
    // All 256 byte values in one block, so no byte can be lost or changed on its way through the
    // text file.
    QTest::newRow("REG_BINARY every byte") << quint32(REG_BINARY) << [] {
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all += char(i);
        return all;
    }();
    QTest::newRow("REG_BINARY empty") << quint32(REG_BINARY) << QByteArray();
    QTest::newRow("REG_DWORD") << quint32(REG_DWORD) << QByteArray("\x01\x00\x00\x80", 4);
    // A proper dword has four bytes. The short one is still stored, and wrongTypeIsNotRead() shows
    // that the dword reader refuses such data.
    QTest::newRow("REG_DWORD of 3 bytes kept as stored") << quint32(REG_DWORD) << QByteArray("\x01\x02\x03", 3);
    QTest::newRow("REG_QWORD") << quint32(REG_QWORD) << QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    QTest::newRow("REG_MULTI_SZ") << quint32(REG_MULTI_SZ) << bytes(RegValue::fromMultiString({"x", "渲染"}).data);
    // The type number must survive even if unknown, and so must line breaks, blanks and escape
    // characters in the data.
    QTest::newRow("a type Windows does not name") << quint32(0x12345678) << QByteArray("\n\r %@\\", 6);
}

void tst_registry::typedValuesRoundTrip()
{
    QFETCH(quint32, type);
    QFETCH(QByteArray, data);
    // Awkward value names too: blanks, separators, the default value's marker, the empty name.
    const QStringList names{QStringLiteral("plain"), QStringLiteral("with blank\tand\nbreak"),
                            QStringLiteral("back\\slash/and%25"), QStringLiteral("@"), QString()};
    // All names are written before any is read, so they have to exist side by side in the key.
    for (const QString &name : names)
        QCOMPARE(regWriteValue(RegHive::LocalMachine, kSettings, name, type, data), RegResult::Ok);

    for (const QString &name : names) {
        quint32 readType = 0;
        QByteArray readData;
        QCOMPARE(regReadValue(RegHive::LocalMachine, kSettings, name, &readType, &readData), RegResult::Ok);
        QCOMPARE(readType, type);
        QCOMPARE(readData.toHex(), data.toHex());
    }
    // Every name holds the same data, so two names merged into one would pass the loop above. Only
    // this list proves that there are five separate values, in the order written; "@" and the
    // empty name must stay distinct.
    QCOMPARE(regValueNames(RegHive::LocalMachine, kSettings), names);
}

// Callers need to tell an absent key from an absent value, so each operation is tried in both
// situations.
void tst_registry::missingKeyVersusMissingValue()
{
    RegistryStore store;
    RegValue v;
    // There is no store file yet at this point. That counts as an empty registry, not as an error.
    QCOMPARE(store.queryValue(RegHive::CurrentUser, "Software\\Halvorn", "x", &v), RegResult::KeyNotFound);
    QCOMPARE(store.openKey(RegHive::CurrentUser, "Software\\Halvorn"), RegResult::KeyNotFound);
    QCOMPARE(store.createKey(RegHive::CurrentUser, kSettings.toStdString()), RegResult::Ok);
    // Creating the Settings key also created its parents, so the same query now fails on the value
    // and no longer on the key.
    QCOMPARE(store.queryValue(RegHive::CurrentUser, "Software\\Halvorn", "x", &v), RegResult::ValueNotFound);
    QCOMPARE(store.queryValue(RegHive::CurrentUser, "Software\\Halvorn\\Nope", "x", &v), RegResult::KeyNotFound);
    QCOMPARE(store.openKey(RegHive::CurrentUser, "software\\halvorn"), RegResult::Ok);

    quint32 type = 0;
    // Filled in advance to prove that a failed read leaves the caller's buffer alone; it is
    // checked after both kinds of failure.
    QByteArray data("untouched");
    QCOMPARE(regReadValue(RegHive::CurrentUser, kSettings, QStringLiteral("ThirdPart"), &type, &data),
             RegResult::ValueNotFound);
    QCOMPARE(regReadValue(RegHive::CurrentUser, kSettings + QStringLiteral("\\Gone"), QStringLiteral("ThirdPart"),
                          &type, &data),
             RegResult::KeyNotFound);
    QCOMPARE(data, QByteArray("untouched"));

    // Starts as true so that the failed read has to clear it.
    bool found = true;
    QCOMPARE(regReadString(RegHive::CurrentUser, kSettings, QStringLiteral("ThirdPart"), &found), QString());
    QVERIFY(!found);
    // The Qt function returns just a bool, so it says false for a missing key and a missing value
    // alike. The store's result code in the next check keeps them apart.
    QVERIFY(!regDeleteValue(RegHive::CurrentUser, kSettings, QStringLiteral("ThirdPart")));
    QCOMPARE(store.deleteValue(RegHive::CurrentUser, "Software\\Gone", "ThirdPart"), RegResult::KeyNotFound);

    // An empty string value is found, and differs from a missing one.
    QVERIFY(regWriteString(RegHive::CurrentUser, kSettings, QStringLiteral("ThirdPart"), QString()));
    QCOMPARE(regReadString(RegHive::CurrentUser, kSettings, QStringLiteral("ThirdPart"), &found), QString());
    QVERIFY(found);
}

// A typed reader must refuse data of another type or of the wrong size instead of converting it.
void tst_registry::wrongTypeIsNotRead()
{
    QVERIFY(regWriteDword(RegHive::CurrentUser, kSettings, QStringLiteral("AutoSendResult"), 7));
    QVERIFY(regWriteString(RegHive::CurrentUser, kSettings, QStringLiteral("Language"), QStringLiteral("en-us")));
    // Writing one byte as a dword succeeds, because the store does not check data against its
    // type. The refusal comes when it is read below.
    QCOMPARE(regWriteValue(RegHive::CurrentUser, kSettings, QStringLiteral("Short"), REG_DWORD, QByteArray("\x01", 1)),
             RegResult::Ok);

    bool found = true;
    QCOMPARE(regReadString(RegHive::CurrentUser, kSettings, QStringLiteral("AutoSendResult"), &found), QString());
    QVERIFY(!found);
    // 99 is stored nowhere, so finding it again after two failed reads proves that the output was
    // not touched.
    quint32 n = 99;
    QVERIFY(!regReadDword(RegHive::CurrentUser, kSettings, QStringLiteral("Language"), &n));
    QVERIFY(!regReadDword(RegHive::CurrentUser, kSettings, QStringLiteral("Short"), &n));
    QCOMPARE(n, 99u);
    QVERIFY(regReadDword(RegHive::CurrentUser, kSettings, QStringLiteral("autosendresult"), &n));
    QCOMPARE(n, 7u);

    // A string is read up to its first zero character, and an odd last byte is dropped.
    QCOMPARE(regWriteValue(RegHive::CurrentUser, kSettings, QStringLiteral("Cut"), REG_EXPAND_SZ,
                           QByteArray("a\0b\0\0\0c\0", 8)),
             RegResult::Ok);
    // The data holds the units a, b, zero, c; reading stops at the zero, so c is dropped.
    // REG_EXPAND_SZ is accepted as a string too.
    QCOMPARE(regReadString(RegHive::CurrentUser, kSettings, QStringLiteral("Cut")), QStringLiteral("ab"));
    QCOMPARE(regWriteValue(RegHive::CurrentUser, kSettings, QStringLiteral("Odd"), REG_SZ, QByteArray("a\0b", 3)),
             RegResult::Ok);
    // Three bytes are one whole unit and a half one. Only "a" remains, and the missing terminator
    // does no harm.
    QCOMPARE(regReadString(RegHive::CurrentUser, kSettings, QStringLiteral("Odd")), QStringLiteral("a"));
}

// The steps build on each other: later checks count on exactly the keys that the earlier ones
// created and deleted.
void tst_registry::deleteAndEnumerate()
{
    RegistryStore store;
    const std::string base = "Software\\Halvorn";
    // Created out of order on purpose, to test sorting. The nested paths also create the keys
    // between, such as gamma and gamma\deep.
    for (const char *k : {"ZUDuvizi\\Settings", "beta", "Alpha", "gamma\\deep\\deeper"})
        QCOMPARE(store.createKey(RegHive::CurrentUser, base + "\\" + k), RegResult::Ok);
    bool created = true;
    // Creating an existing key succeeds and merely opens it; only the created flag tells the
    // difference.
    QCOMPARE(store.createKey(RegHive::CurrentUser, base + "\\ALPHA", &created), RegResult::Ok);
    QVERIFY(!created);

    std::vector<std::string> keys;
    QCOMPARE(store.enumSubKeys(RegHive::CurrentUser, base, &keys), RegResult::Ok);
    // Sub-keys are sorted without regard to case. Plain byte order would put ZUDuvizi before beta,
    // since capitals come before small letters.
    QCOMPARE(keys, (std::vector<std::string>{"Alpha", "beta", "gamma", "ZUDuvizi"}));
    QCOMPARE(store.enumSubKeys(RegHive::CurrentUser, base + "\\missing", &keys), RegResult::KeyNotFound);

    // Unlike sub-keys, values keep the order they were added: z, a, m, and after deleting a just
    // z, m.
    for (const char *name : {"z", "a", "m"})
        QCOMPARE(store.setValue(RegHive::CurrentUser, base + "\\beta", name, RegValue::fromDword(1)), RegResult::Ok);
    QCOMPARE(store.deleteValue(RegHive::CurrentUser, base + "\\beta", "A"), RegResult::Ok);
    // The delete under "A" has already removed "a", so its own spelling finds nothing now.
    QCOMPARE(store.deleteValue(RegHive::CurrentUser, base + "\\beta", "a"), RegResult::ValueNotFound);
    std::vector<RegNamedValue> values;
    QCOMPARE(store.enumValues(RegHive::CurrentUser, base + "\\beta", &values), RegResult::Ok);
    QCOMPARE(values.size(), std::size_t(2));
    QCOMPARE(values[0].name, std::string("z"));
    QCOMPARE(values[1].name, std::string("m"));

    // A key with sub-keys goes only as a tree; the root never goes.
    QCOMPARE(store.deleteKey(RegHive::CurrentUser, base + "\\gamma"), RegResult::HasSubKeys);
    // Removes only the last key; gamma\deep stays, which gives the tree delete below something to
    // take along.
    QCOMPARE(store.deleteKey(RegHive::CurrentUser, base + "\\GAMMA\\deep\\deeper"), RegResult::Ok);
    QCOMPARE(store.deleteKey(RegHive::CurrentUser, base + "\\gamma\\deep\\deeper"), RegResult::KeyNotFound);
    QCOMPARE(store.deleteKey(RegHive::CurrentUser, ""), RegResult::InvalidArgument);
    QCOMPARE(store.deleteTree(RegHive::CurrentUser, "\\"), RegResult::InvalidArgument);
    QVERIFY(regDeleteTree(RegHive::CurrentUser, QStringLiteral("software/halvorn/gamma")));
    // Deleting a tree that is already gone is reported as a failure here, whereas a batch accepts
    // it; see batchWriteIsOneChange().
    QVERIFY(!regDeleteTree(RegHive::CurrentUser, QStringLiteral("software/halvorn/gamma")));
    QCOMPARE(store.deleteKey(RegHive::CurrentUser, base + "\\beta"), RegResult::Ok); // values go with it

    // Empty keys survive a re-read.
    QCOMPARE(regSubKeys(RegHive::CurrentUser, QString::fromStdString(base)),
             (QStringList{QStringLiteral("Alpha"), QStringLiteral("ZUDuvizi")}));
    QVERIFY(regKeyExists(RegHive::CurrentUser, kSettings));
    QVERIFY(regValueNames(RegHive::CurrentUser, kSettings).isEmpty());

    // Names as long as Windows allows, and no longer.
    QCOMPARE(store.createKey(RegHive::CurrentUser, base + "\\" + std::string(256, 'k')), RegResult::InvalidArgument);
    // The limit holds for one part of the path, not for the whole: base, a separator and 255
    // characters make 272 and are accepted.
    QCOMPARE(store.createKey(RegHive::CurrentUser, base + "\\" + std::string(255, 'k')), RegResult::Ok);
    QCOMPARE(store.setValue(RegHive::CurrentUser, base, std::string(16384, 'v'), RegValue::fromDword(1)),
             RegResult::InvalidArgument);
    QCOMPARE(store.setValue(RegHive::CurrentUser, base, std::string(16383, 'v'), RegValue::fromDword(1)), RegResult::Ok);
}

// Checks that the data is in the files, and not just in this process's memory, by letting a second
// process read and write them.
void tst_registry::persistenceAcrossProcesses()
{
    // Checked first so that a missing helper is reported with its path, not as a puzzling exit
    // code of -1.
    QVERIFY2(QFile::exists(probe()), qPrintable(probe()));

    // This process writes, the other reads the exact bytes.
    QVERIFY(regWriteString(RegHive::CurrentUser, kSettings, QStringLiteral("InstallDir"), QStringLiteral("/opt/渲染")));
    QByteArray out;
    QCOMPARE(runProbe({QStringLiteral("get"), QStringLiteral("HKCU"), kSettings.toUpper(), QStringLiteral("installdir")},
                      &out),
             0);
    // The helper prints the type number, a blank and the data in capital hex digits; 1 is REG_SZ.
    QCOMPARE(out, "1 " + bytes(RegValue::fromString("/opt/渲染").data).toHex().toUpper());

    // The other process writes an odd-sized value; this one reads it.
    QCOMPARE(runProbe({QStringLiteral("set"), QStringLiteral("HKLM"), QStringLiteral("Software\\Halvorn\\Child"),
                       QStringLiteral("Blob"), QStringLiteral("3"), QStringLiteral("00FF2541")}),
             0);
    quint32 type = 0;
    QByteArray data;
    QCOMPARE(regReadValue(RegHive::LocalMachine, QStringLiteral("software/halvorn/child"), QStringLiteral("BLOB"), &type,
                          &data),
             RegResult::Ok);
    QCOMPARE(type, quint32(REG_BINARY));
    QCOMPARE(data, QByteArray("\x00\xFF\x25\x41", 4));

    // Missing key and missing value are told apart in the other process too.
    QCOMPARE(runProbe({QStringLiteral("get"), QStringLiteral("HKCU"), kSettings, QStringLiteral("Nope")}),
             int(RegResult::ValueNotFound));
    QCOMPARE(runProbe({QStringLiteral("get"), QStringLiteral("HKCU"), QStringLiteral("Software\\Nope"),
                       QStringLiteral("Nope")}),
             int(RegResult::KeyNotFound));
}

// Two processes and three threads write different names to the same key at the same time. Each
// write changes a shared file, so without locking across both threads and processes one writer
// could overwrite another's value, and names would be missing at the end.
void tst_registry::concurrentWritersLoseNothing()
{
    const int perWriter = 25;
    QList<QProcess *> children;
    for (const QString &prefix : {QStringLiteral("childA"), QStringLiteral("childB")}) {
        // The test object is the parent, so a child process object still has an owner if a check
        // fails and the function returns before the delete.
        auto *p = new QProcess(this);
        // start() does not wait for the child to finish, so both children run alongside each other
        // and the threads below.
        p->start(probe(), {QStringLiteral("fill"), QStringLiteral("HKCU"), kSettings, prefix, QString::number(perWriter)});
        children << p;
    }
    QList<QThread *> threads;
    for (int t = 0; t < 3; ++t) {
        // The loop variable is captured by value, because it changes while the thread is running.
        // The result of each write is not looked at here; a failed one shows up as a missing name
        // in the count.
        threads << QThread::create([t, perWriter] {
            for (int i = 0; i < perWriter; ++i)
                regWriteDword(RegHive::CurrentUser, kSettings, QStringLiteral("thread%1_%2").arg(t).arg(i), quint32(i));
        });
        threads.last()->start();
    }
    for (QThread *t : threads) {
        QVERIFY(t->wait(30000));
        delete t;
    }
    // All writers must be done before anything is counted, and before cleanup() takes the
    // environment away.
    for (QProcess *p : children) {
        QVERIFY(p->waitForFinished(30000));
        QCOMPARE(p->exitCode(), 0);
        delete p;
    }
    const QStringList names = regValueNames(RegHive::CurrentUser, kSettings);
    // Five writers with 25 names each, so 125 values.
    QCOMPARE(names.size(), perWriter * 5);
    quint32 n = 0;
    // Each writer counts from 0, so 24 is the last number of the second child, stored as the
    // value's data.
    QVERIFY(regReadDword(RegHive::CurrentUser, kSettings, QStringLiteral("childB24"), &n));
    QCOMPARE(n, 24u);
    // Every write raises the count by exactly one, even when several writers compete. The write
    // that first created the key counts once, not twice.
    QCOMPARE(regChangeCount(RegHive::CurrentUser), quint64(perWriter * 5));
}

void tst_registry::atomicWriteLeavesNoTempFile()
{
    for (int i = 0; i < 5; ++i)
        QVERIFY(regWriteDword(RegHive::CurrentUser, kSettings, QStringLiteral("n%1").arg(i), quint32(i)));
    QVERIFY(regWriteString(RegHive::LocalMachine, kSettings, QStringLiteral("InstallDir"), QStringLiteral("/opt")));
    QVERIFY(regDeleteValue(RegHive::CurrentUser, kSettings, QStringLiteral("n0")));

    // The Hidden flag is needed for .lock, whose name starts with a dot, and it would also reveal
    // a leftover temporary file with such a name.
    const QStringList files =
        QDir(m_env->registryDir()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QCOMPARE(files, (QStringList{QStringLiteral(".lock"), QStringLiteral("HKEY_CURRENT_USER.reg"),
                                 QStringLiteral("HKEY_LOCAL_MACHINE.reg")}));
    // Makes sure that the folder just listed is the one the store really uses.
    QCOMPARE(registryLocation(), m_env->registryDir());
    // Only the two read bits in question are kept, so the check passes when neither the group nor
    // others may read the file.
    QCOMPARE(QFile(m_env->registryDir() + QStringLiteral("/HKEY_CURRENT_USER.reg")).permissions()
                 & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
}

// Starts from one complete file and spoils it in a different way per row; the last rows and the
// empty one use other content altogether.
void tst_registry::damagedStoreFailsClearly_data()
{
    QTest::addColumn<QByteArray>("content");
    // The format in short: a header, the generation, then key lines, each followed by its values
    // as name, type and hex data, and a closing "end". Here 6100 is the letter a as UTF-16LE.
    const QByteArray good = "KORVANE-REGISTRY 1\ngeneration 3\nkey \\\nkey \\Software\nvalue Language 1 6100\nend\n";
    // Takes off exactly "end" and its line feed. All remaining lines are well formed, so only the
    // missing end mark can reveal the cut.
    QTest::newRow("cut before the end") << good.left(good.size() - 4);
    QTest::newRow("last line without its line feed") << good.left(good.size() - 1);
    // An existing file of no length is damage, whereas a file that does not exist is an empty
    // registry.
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("other format") << QByteArray("[HKEY_CURRENT_USER\\Software]\n\"Language\"=\"en-us\"\n");
    // replace() changes its object in place, so each row works on a copy of the good content.
    QTest::newRow("bad hex") << QByteArray(good).replace("6100", "61G0");
    // Three digits leave half a byte over.
    QTest::newRow("odd hex") << QByteArray(good).replace("6100", "610");
    QTest::newRow("value before any key")
        << QByteArray("KORVANE-REGISTRY 1\ngeneration 3\nvalue a 1 -\nend\n");
    QTest::newRow("binary garbage") << QByteArray("\x00\xFF\xFE\x01KORVANE", 12);
}

void tst_registry::damagedStoreFailsClearly()
{
    QFETCH(QByteArray, content);
    // init() has removed the folder, and here the file is written without the store, which would
    // otherwise create it.
    QVERIFY(QDir().mkpath(m_env->registryDir()));
    const QString file = m_env->registryDir() + QStringLiteral("/HKEY_CURRENT_USER.reg");
    {
        // The inner block closes the file, and so flushes it, before the store reads it.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    RegistryStore store;
    RegValue v;
    QCOMPARE(store.queryValue(RegHive::CurrentUser, "Software", "Language", &v), RegResult::StoreCorrupt);
    QCOMPARE(store.openKey(RegHive::CurrentUser, "Software"), RegResult::StoreCorrupt);
    // Writing must fail as well. Treating a damaged file as empty would replace all its keys with
    // this one value.
    QCOMPARE(store.setValue(RegHive::CurrentUser, "Software", "Language", RegValue::fromString("x")),
             RegResult::StoreCorrupt);
    QCOMPARE(store.deleteTree(RegHive::CurrentUser, "Software"), RegResult::StoreCorrupt);

    // Has to be announced before the call that logs it. The test fails if the warning does not
    // appear, so the message itself is under test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("registry HKEY_CURRENT_USER.*damaged")));
    bool found = true;
    QCOMPARE(regReadString(RegHive::CurrentUser, QStringLiteral("Software"), QStringLiteral("Language"), &found),
             QString());
    QVERIFY(!found);

    // Nothing overwrote the damaged file; the other hive still works.
    QFile f(file);
    // The content must still be byte for byte what was put there, after the refused write and the
    // refused delete.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
    QCOMPARE(store.setValue(RegHive::LocalMachine, "Software", "Language", RegValue::fromString("x")), RegResult::Ok);
}

// The AppData value has a built-in default taken from the environment. It is followed through its
// stages: nothing stored, a neighbour stored, its own value stored, emptied, deleted, and last
// with other environment variables.
void tst_registry::appDataDefault()
{
    bool found = false;
    QCOMPARE(regReadString(RegHive::CurrentUser, kShellFolders, QStringLiteral("AppData"), &found), m_env->dataHome());
    QVERIFY(found);
    // The key has to look as if it existed too, although nothing has been written to it.
    QVERIFY(regKeyExists(RegHive::CurrentUser, kShellFolders.toLower()));
    QCOMPARE(regReadString(RegHive::CurrentUser, kShellFolders.toUpper(), QStringLiteral("APPDATA")),
             m_env->dataHome());
    QCOMPARE(userDataHome(), m_env->dataHome());
    // Only that one value of that one key in the user's hive.
    QCOMPARE(regReadString(RegHive::LocalMachine, kShellFolders, QStringLiteral("AppData"), &found), QString());
    QVERIFY(!found);
    QCOMPARE(regReadString(RegHive::CurrentUser, kShellFolders, QStringLiteral("Desktop"), &found), QString());
    QVERIFY(!found);

    // Other values of the key do not hide it; a value that is set wins.
    QVERIFY(regWriteString(RegHive::CurrentUser, kShellFolders, QStringLiteral("Desktop"), QStringLiteral("/d")));
    QCOMPARE(regReadString(RegHive::CurrentUser, kShellFolders, QStringLiteral("AppData")), m_env->dataHome());
    QVERIFY(regWriteString(RegHive::CurrentUser, kShellFolders, QStringLiteral("AppData"), QStringLiteral("/srv/data")));
    QCOMPARE(regReadString(RegHive::CurrentUser, kShellFolders, QStringLiteral("appdata")), QStringLiteral("/srv/data"));
    // userDataHome() follows the stored value, so setting it in the registry moves the data
    // folder.
    QCOMPARE(userDataHome(), QStringLiteral("/srv/data"));
    // An empty one does not make the data home the current folder.
    QVERIFY(regWriteString(RegHive::CurrentUser, kShellFolders, QStringLiteral("AppData"), QString()));
    QCOMPARE(userDataHome(), m_env->dataHome());
    // Deleting the stored value brings the default back. The checks below depend on this, since a
    // stored value would win over the environment.
    QVERIFY(regDeleteValue(RegHive::CurrentUser, kShellFolders, QStringLiteral("AppData")));
    QCOMPARE(userDataHome(), m_env->dataHome());

    // Without XDG_DATA_HOME (or with a relative one) it is ~/.local/share.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", m_env->root().toLocal8Bit());
    qputenv("XDG_DATA_HOME", "relative/dir");
    const QString fallback = m_env->root() + QStringLiteral("/.local/share");
    // The same read gave another folder earlier in this test, so the default is worked out from
    // the current environment and not remembered.
    QCOMPARE(regReadString(RegHive::CurrentUser, kShellFolders, QStringLiteral("AppData")), fallback);
    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(userDataHome(), fallback);
    qputenv("HOME", oldHome);
}

// Rows are in order of precedence. HOME at the start of an expected path is a placeholder that
// location() replaces with the test's root folder, which is not known until the test runs.
void tst_registry::location_data()
{
    QTest::addColumn<QString>("registryDir");
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QString>("expected"); // relative to the test's root; "" means as given
    // The trailing slash of the variable is dropped from the result.
    QTest::newRow("registry variable wins") << "/srv/reg/" << "/cfg" << "/srv/reg";
    QTest::newRow("config home") << "" << "/cfg" << "/cfg/korvane/registry";
    // With "cfg" the result would depend on the current folder, so the path under the home folder
    // is used instead.
    QTest::newRow("relative config home is ignored") << "" << "cfg" << "HOME/.config/korvane/registry";
    QTest::newRow("nothing set") << "" << "" << "HOME/.config/korvane/registry";
}

void tst_registry::location()
{
    QFETCH(QString, registryDir);
    QFETCH(QString, configHome);
    QFETCH(QString, expected);
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", m_env->root().toLocal8Bit());
    qputenv("KORVANE_REGISTRY_DIR", registryDir.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", configHome.toLocal8Bit());
    // For example, HOME/.config/korvane/registry becomes that path below the temporary root;
    // "/srv/reg" does not contain the word and stays as it is.
    expected.replace(QStringLiteral("HOME"), m_env->root());
    // The result is stored now and compared at the very end, because a failed QCOMPARE returns at
    // once and would skip restoring HOME and XDG_CONFIG_HOME.
    const QString actual = registryLocation();
    qputenv("HOME", oldHome);
    if (oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    QCOMPARE(actual, expected);
}

// The change count lets a reader notice that a hive was modified, whoever did it.
void tst_registry::changeNotice()
{
    QCOMPARE(regChangeCount(RegHive::CurrentUser), quint64(0));
    QVERIFY(regWriteString(RegHive::CurrentUser, kSettings, QStringLiteral("Language"), QStringLiteral("en-us")));
    // One call that creates the key path and the value is one change. The other hive keeps its own
    // count, still 0.
    QCOMPARE(regChangeCount(RegHive::CurrentUser), quint64(1));
    QCOMPARE(regChangeCount(RegHive::LocalMachine), quint64(0));
    // Failed changes and creating an existing key are no change.
    QVERIFY(!regDeleteValue(RegHive::CurrentUser, kSettings, QStringLiteral("Missing")));
    QVERIFY(regCreateKey(RegHive::CurrentUser, kSettings));
    QCOMPARE(regChangeCount(RegHive::CurrentUser), quint64(1));
    // Another process's write is noticed.
    QCOMPARE(runProbe({QStringLiteral("set"), QStringLiteral("HKCU"), kSettings, QStringLiteral("Language"),
                       QStringLiteral("1"), QStringLiteral("7A0068000000")}),
             0);
    // The count belongs to the shared store and not to this process, so the helper's write moves
    // it from 1 to 2.
    QCOMPARE(regChangeCount(RegHive::CurrentUser), quint64(2));
    // The helper's hex bytes 7A00 6800 0000 are "zh" with its terminator. Reading them here shows
    // that no old copy of the value is served.
    QCOMPARE(regReadString(RegHive::CurrentUser, kSettings, QStringLiteral("Language")), QStringLiteral("zh"));
}

// A batch may touch both hives and mix creating, setting and deleting, yet it raises the count of
// each changed hive by just one.
void tst_registry::batchWriteIsOneChange()
{
    RegistryStore store;
    QVERIFY(regWriteString(RegHive::CurrentUser, kSettings, QStringLiteral("Old"), QStringLiteral("x")));
    QVERIFY(regWriteString(RegHive::CurrentUser, kSettings + QStringLiteral("\\Gone\\Deep"), QStringLiteral("v"),
                           QStringLiteral("y")));
    // Taken after the setup writes, so that only the batch is measured.
    const quint64 before = regChangeCount(RegHive::CurrentUser);
    const std::string key = kSettings.toStdString();
    // The two NeverThere entries name things that do not exist. On their own such deletes report
    // an error, but in a batch the wanted state is already reached, so they must not fail it.
    const std::vector<RegBatchOp> ops = {
        RegBatchOp::createKey(RegHive::CurrentUser, key + "\\Empty"),
        RegBatchOp::setValue(RegHive::CurrentUser, key, "Language", RegValue::fromString("en-us")),
        RegBatchOp::setValue(RegHive::LocalMachine, "SOFTWARE\\Autodesk\\3dsMax\\16.0", "Installdir",
                             RegValue::fromString("D:\\Max2014\\")),
        RegBatchOp::deleteValue(RegHive::CurrentUser, key, "Old"),
        RegBatchOp::deleteValue(RegHive::CurrentUser, key, "NeverThere"),
        RegBatchOp::deleteTree(RegHive::CurrentUser, key + "\\Gone"),
        RegBatchOp::deleteTree(RegHive::CurrentUser, key + "\\NeverThere"),
    };
    QCOMPARE(int(store.applyBatch(ops)), int(RegResult::Ok));
    // Four of the entries really change this hive: one key created, one value set, one value and
    // one tree deleted. Together they count as one.
    QCOMPARE(regChangeCount(RegHive::CurrentUser), before + 1);
    QCOMPARE(regChangeCount(RegHive::LocalMachine), quint64(1));
    QCOMPARE(regReadString(RegHive::CurrentUser, kSettings, QStringLiteral("Language")), QStringLiteral("en-us"));
    QCOMPARE(regReadString(RegHive::LocalMachine, QStringLiteral("SOFTWARE\\Autodesk\\3dsMax\\16.0"),
                           QStringLiteral("INSTALLDIR")),
             QStringLiteral("D:\\Max2014\\"));
    QCOMPARE(regValueNames(RegHive::CurrentUser, kSettings), QStringList{QStringLiteral("Language")});
    // Gone has disappeared together with its sub-key Deep, and Empty exists although it has no
    // values.
    QCOMPARE(regSubKeys(RegHive::CurrentUser, kSettings), QStringList{QStringLiteral("Empty")});
    const QStringList files = QDir(m_env->registryDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QCOMPARE(files, (QStringList{QStringLiteral(".lock"), QStringLiteral("HKEY_CURRENT_USER.reg"),
                                 QStringLiteral("HKEY_LOCAL_MACHINE.reg")}));
    // Nothing to change: no write at all.
    QCOMPARE(int(store.applyBatch({RegBatchOp::deleteValue(RegHive::CurrentUser, key, "Old")})), int(RegResult::Ok));
    QCOMPARE(regChangeCount(RegHive::CurrentUser), before + 1);
}

// Names are checked for the whole batch before anything is applied, so one bad entry leaves
// everything as it was.
void tst_registry::batchWithBadNameWritesNothing()
{
    RegistryStore store;
    QVERIFY(regWriteString(RegHive::CurrentUser, kSettings, QStringLiteral("Language"), QStringLiteral("zh")));
    const quint64 before = regChangeCount(RegHive::CurrentUser);
    // The valid entry comes first on purpose. If entries were written one by one, Language would
    // already be changed when the 300-character name, over the limit of 255, is refused.
    const std::vector<RegBatchOp> ops = {
        RegBatchOp::setValue(RegHive::CurrentUser, kSettings.toStdString(), "Language", RegValue::fromString("en-us")),
        RegBatchOp::createKey(RegHive::CurrentUser, std::string(300, 'k')),
    };
    QCOMPARE(int(store.applyBatch(ops)), int(RegResult::InvalidArgument));
    QCOMPARE(int(store.applyBatch({RegBatchOp::deleteTree(RegHive::CurrentUser, "")})), int(RegResult::InvalidArgument));
    // Neither refused batch may count as a change, and the old text must still be there.
    QCOMPARE(regChangeCount(RegHive::CurrentUser), before);
    QCOMPARE(regReadString(RegHive::CurrentUser, kSettings, QStringLiteral("Language")), QStringLiteral("zh"));
}

// Creates a QCoreApplication, so the tests need no display, and probe() can ask it for the
// program's folder. The include after it is needed because the class with Q_OBJECT is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(tst_registry)
#include "tst_registry.moc"
