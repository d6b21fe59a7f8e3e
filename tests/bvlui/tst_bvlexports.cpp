// The library's exports as a host sees them: the built library loaded by bvlhost (a C program)
// in its own process, every call and record checked byte for byte from the host's side.

#include "ProgramNames.h"
#include "Registry.h"
#include "TempEnv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <memory>

namespace {

const QString kSubKey = QStringLiteral("Software\\Brannic Networks\\Accelerator\\Settings\\BVL");
const QString kPolicyKey = QStringLiteral("Software\\Policies\\Brannic Networks\\BVL");

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray utf16z(const QString &text)
{
    // The size counts UTF-16 units, hence two bytes each, and the two appended zero bytes form one
    // terminating unit: "BB" becomes 4 + 2 = 6 bytes.
    QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes.append('\0').append('\0');
}

void setRaw(const QString &key, const QString &name, quint32 type, const QByteArray &data)
{
    // The store is written from the test process, so values have to be set before run() starts the
    // host that reads them.
    QCOMPARE(platform::RegistryStore().setValue(platform::RegHive::CurrentUser, key.toStdString(), name.toStdString(),
                                                platform::RegValue::fromBinary(data.constData(), static_cast<std::size_t>(data.size()), type)),
             platform::RegResult::Ok);
}

} // namespace

// Each test builds a script, hands it to run() and checks the JSON objects by position. When the
// script begins with initLine(), r[0] is the answer to init and the first command's answer is
// r[1]. Registry values and changed profile files must be in place before run(), because the
// library lives in the host process and shares no memory with the test.
class tst_bvlexports : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadsByTableName();
    void beforeInit();
    void getConfigSizes();
    void profileNames();
    void setActiveProfile();
    void setActiveProfileWithoutDefaults();
    void updateInterface();
    void windowsWithoutGui();
    void policyLock();
    void settersNeverCallBack();

private:
    // Runs the script (a "load" line is put first) and returns one object per printed line.
    QList<QJsonObject> run(const QString &script);
    QString initLine() const;

    std::unique_ptr<TempEnv> m_env;
    QString m_defaults;
    QString m_users;
};

void tst_bvlexports::init()
{
    // Qt Test calls this before every test function, so each one starts with a new environment and
    // freshly written files. The names A, BB and C determine the byte sizes expected further down.
    // The two files also differ in form: one has a byte order mark and an XML declaration, the
    // other has neither.
    m_env = std::make_unique<TempEnv>();
    m_defaults = m_env->root() + QStringLiteral("/Profile-Default.xml");
    m_users = m_env->root() + QStringLiteral("/Profile.xml");
    writeFile(m_defaults, "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><profiles><profile name=\"A\"/><profile name=\"BB\"/></profiles>");
    writeFile(m_users, "<profiles><profile name=\"C\"/></profiles>");
}

void tst_bvlexports::cleanup()
{
    m_env.reset();
}

QString tst_bvlexports::initLine() const
{
    // Backslashes in the key are doubled for the script's quoted argument, on a copy because
    // replace() works in place. Passing all three strings to one arg() call keeps a percent sign
    // in a path from being taken as a placeholder. The line ends with a newline, so commands can
    // follow directly.
    return QStringLiteral("init \"%1\" \"%2\" \"%3\"\n").arg(m_defaults, m_users, QString(kSubKey).replace(QLatin1Char('\\'), QStringLiteral("\\\\")));
}

QList<QJsonObject> tst_bvlexports::run(const QString &script)
{
    // Any failure is recorded with qFail() and followed by an explicit return, since QFAIL's plain
    // return does not fit a function with a result. Callers that expect answers then also fail on
    // their size check.
    QList<QJsonObject> out;
    const QString host = qEnvironmentVariable("KORVANE_TEST_BIN") + QStringLiteral("/bvlhost");
    QProcess process;
    process.start(host, QStringList());
    if (!process.waitForStarted(10000)) {
        QTest::qFail(qPrintable(QStringLiteral("bvlhost did not start: ") + host), __FILE__, __LINE__);
        return out;
    }
    process.write((QStringLiteral("load\n") + script).toUtf8());
    // Closing the channel gives the host end of input, so it can finish after the last command.
    process.closeWriteChannel();
    // A timeout, a crash and a nonzero exit code are treated alike, and the host's error output
    // becomes the failure message.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        QTest::qFail(qPrintable(QStringLiteral("bvlhost failed: ") + QString::fromUtf8(process.readAllStandardError())),
                     __FILE__, __LINE__);
        return out;
    }
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        // Splitting at newlines leaves an empty piece after the last one, which is not an answer.
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError) {
            QTest::qFail(qPrintable(QStringLiteral("not JSON: ") + QString::fromUtf8(line)), __FILE__, __LINE__);
            return out;
        }
        out << doc.object();
    }
    // The load answer is checked here and removed, so indexes in the tests count from the script's
    // own first line.
    if (!out.isEmpty() && out.first().value(QStringLiteral("ok")).toBool())
        out.removeFirst(); // the load line
    else
        QTest::qFail("the library did not load", __FILE__, __LINE__);
    return out;
}

static QString hr(const QJsonObject &o)
{
    // A missing "hr" gives an empty string, which matches none of the expected codes.
    return o.value(QStringLiteral("hr")).toString();
}

static QList<int> ints(const QJsonValue &v)
{
    QList<int> out;
    for (const QJsonValue &x : v.toArray())
        out << x.toInt();
    return out;
}

void tst_bvlexports::loadsByTableName()
{
    // The Windows name must map to the file name the build produced, and that file must lie beside
    // bvlhost. Only then does the empty script say something: it yields no answers beyond the load
    // line that run() has removed.
    QCOMPARE(QString::fromStdString(platform::hostProgramName("BvlUI.dll")), QStringLiteral(BVLUI_FILE_NAME));
    QVERIFY(QFile::exists(qEnvironmentVariable("KORVANE_TEST_BIN") + QLatin1Char('/') + QStringLiteral(BVLUI_FILE_NAME)));
    const QList<QJsonObject> r = run(QString());
    QVERIFY(r.isEmpty()); // the load itself reported ok with no export missing
}

void tst_bvlexports::beforeInit()
{
    // Exports called before BVL_Init work on an empty model.
    const QList<QJsonObject> r = run(QStringLiteral("getconfig null\ngetconfig size\nnames size\nnames buf 8\nisvisible\n"));
    // There is no init line here, so r[0] already belongs to "getconfig null".
    QCOMPARE(r.size(), 5);
    QCOMPARE(hr(r[0]), QStringLiteral("0x80070057"));
    QCOMPARE(hr(r[1]), QStringLiteral("0x00000000"));
    // With no current profile the record is its 24 fixed bytes plus the 2-byte terminator of an
    // empty name. The name list likewise shrinks to its 8 fixed bytes, and a buffer of exactly 8
    // is accepted.
    QCOMPARE(r[1].value(QStringLiteral("size")).toInt(), 26);
    QCOMPARE(r[2].value(QStringLiteral("size")).toInt(), 8);
    QCOMPARE(hr(r[3]), QStringLiteral("0x00000000"));
    QCOMPARE(r[3].value(QStringLiteral("count")).toInt(), 0);
    QVERIFY(r[3].value(QStringLiteral("guards")).toBool());
    QCOMPARE(r[4].value(QStringLiteral("visible")).toInt(), 0);
}

void tst_bvlexports::getConfigSizes()
{
    // The stored profile name is set before the host starts, so init picks BB instead of the first
    // default profile, A.
    setRaw(kSubKey, QStringLiteral("CurrentProfile"), platform::REG_SZ, utf16z(QStringLiteral("BB")));
    const QList<QJsonObject> r = run(initLine() + QStringLiteral(
        "getconfig null\ngetconfig size\ngetconfig buf 29\ngetconfig nosize\ngetconfig buf 30\ngetconfig buf 64\n"));
    QCOMPARE(r.size(), 7);
    QCOMPARE(hr(r[0]), QStringLiteral("0x00000000"));
    QCOMPARE(hr(r[1]), QStringLiteral("0x80070057"));
    // The name BB adds two units of two bytes to the empty record: 24 + 4 + 2 = 30. That makes 29
    // the largest buffer that must be refused and 30 the smallest that must work.
    QCOMPARE(r[2].value(QStringLiteral("size")).toInt(), 26 + 2 * 2);
    // One byte short: E_OUTOFMEMORY, buffer and size untouched.
    QCOMPARE(hr(r[3]), QStringLiteral("0x8007000E"));
    QVERIFY(r[3].value(QStringLiteral("untouched")).toBool());
    QCOMPARE(r[3].value(QStringLiteral("size")).toInt(), 29);
    // A buffer passed without a size pointer is refused with the same code as a short one, and
    // must not be written to either.
    QCOMPARE(hr(r[4]), QStringLiteral("0x8007000E"));
    QVERIFY(r[4].value(QStringLiteral("untouched")).toBool());
    // The exact fit and the larger buffer must give the same record. The name starts at offset 24,
    // directly after the fixed part, and the guards show that nothing was written outside the
    // buffer.
    for (int i : {5, 6}) {
        QCOMPARE(hr(r[i]), QStringLiteral("0x00000000"));
        QCOMPARE(r[i].value(QStringLiteral("nameOffset")).toInt(), 24);
        QCOMPARE(r[i].value(QStringLiteral("name")).toString(), QStringLiteral("BB"));
        QCOMPARE(r[i].value(QStringLiteral("prioritizationOn")).toInt(), 1);
        QCOMPARE(r[i].value(QStringLiteral("teamingOn")).toInt(), 0);
        QCOMPARE(r[i].value(QStringLiteral("teamingProfile")).toInt(), 0);
        QVERIFY(r[i].value(QStringLiteral("reservedUntouched")).toBool());
        QVERIFY(r[i].value(QStringLiteral("guards")).toBool());
    }
    QCOMPARE(r[5].value(QStringLiteral("size")).toInt(), 30); // *size is not changed
}

void tst_bvlexports::profileNames()
{
    const QList<QJsonObject> r = run(initLine() + QStringLiteral("names null\nnames size\nnames buf 45\nnames buf 46\n"));
    QCOMPARE(r.size(), 5);
    QCOMPARE(hr(r[1]), QStringLiteral("0x80070057"));
    // The list needs 8 fixed bytes, 8 for each of the three entries and the terminated names: 8 +
    // 24 + (4 + 6 + 4) = 46.
    QCOMPARE(r[2].value(QStringLiteral("size")).toInt(), 46);
    QCOMPARE(hr(r[3]), QStringLiteral("0x8007000E"));
    QVERIFY(r[3].value(QStringLiteral("untouched")).toBool());
    QCOMPARE(hr(r[4]), QStringLiteral("0x00000000"));
    QCOMPARE(r[4].value(QStringLiteral("count")).toInt(), 3);
    // The strings start after the fixed part and the entries, at 8 + 3 * 8 = 32. "A" takes 4
    // bytes, so "BB" is at 36; that takes 6, so "C" is at 42 and ends at 46. Default profiles come
    // before the user's.
    QCOMPARE(ints(r[4].value(QStringLiteral("offsets"))), (QList<int>{32, 36, 42}));
    QCOMPARE(r[4].value(QStringLiteral("names")).toArray(), (QJsonArray{QStringLiteral("A"), QStringLiteral("BB"), QStringLiteral("C")}));
    QVERIFY(r[4].value(QStringLiteral("reservedUntouched")).toBool());
    QVERIFY(r[4].value(QStringLiteral("guards")).toBool());
}

void tst_bvlexports::setActiveProfile()
{
    const QList<QJsonObject> r = run(initLine() + QStringLiteral(
        "setactive bB\ngetconfig buf 30\nsetactive nowhere\ngetconfig buf 28\nsetactive c\nsetactive null\ngetconfig buf 28\n"
        "setactive \"\"\ngetconfig buf 28\n"));
    QCOMPARE(r.size(), 10);
    QCOMPARE(hr(r[1]), QStringLiteral("0x00000000"));
    // The lookup ignores case, but the current name keeps the caller's spelling rather than that
    // of the file.
    QCOMPARE(r[2].value(QStringLiteral("name")).toString(), QStringLiteral("bB")); // as written
    QCOMPARE(hr(r[3]), QStringLiteral("0x00000000"));
    // An unknown name is not an error while default profiles exist: the first of them becomes
    // current. The 28-byte buffer fits a one-letter name exactly, 24 + 2 + 2, so a remaining "bB"
    // would not have fitted.
    QCOMPARE(r[4].value(QStringLiteral("name")).toString(), QStringLiteral("A"));
    // The script selects "c" just before passing null, so finding A afterwards shows a real change
    // back to the first default and not a leftover.
    QCOMPARE(hr(r[6]), QStringLiteral("0x00000000"));
    QCOMPARE(r[7].value(QStringLiteral("name")).toString(), QStringLiteral("A"));
    QCOMPARE(r[9].value(QStringLiteral("name")).toString(), QStringLiteral("A"));
}

void tst_bvlexports::setActiveProfileWithoutDefaults()
{
    // The file from init() is overwritten with an empty list before the host starts. The user's
    // profile C is still there.
    writeFile(m_defaults, "<profiles/>");
    const QList<QJsonObject> r = run(initLine() + QStringLiteral("setactive nowhere\ngetconfig size\nsetactive C\ngetconfig buf 28\n"));
    QCOMPARE(r.size(), 5);
    // The fallback draws on the default profiles alone: with none left the call fails and does not
    // turn to C. Selecting C by name still works afterwards.
    QCOMPARE(hr(r[1]), QStringLiteral("0x80070492"));
    QCOMPARE(r[2].value(QStringLiteral("size")).toInt(), 26); // nothing changed: no current profile
    QCOMPARE(hr(r[3]), QStringLiteral("0x00000000"));
    QCOMPARE(r[4].value(QStringLiteral("name")).toString(), QStringLiteral("C"));
}

void tst_bvlexports::updateInterface()
{
    // The first update has two items, the second with a null name; the others cover an empty list,
    // a null item array and a name outside ASCII, which relies on run() sending the script as
    // UTF-8.
    const QList<QJsonObject> r = run(initLine() + QStringLiteral(
        "update 2 eth0 100 200 null 5 6\nupdate 0\nupdate 3 itemsnull\nupdate 1 \"中文\" -1 0\ngetconfig size\n"));
    QCOMPARE(r.size(), 6);
    QCOMPARE(r[1].value(QStringLiteral("count")).toInt(), 2);
    // A key that is absent would read as Undefined, which differs from Null, so this also proves
    // that the host reported the field.
    QCOMPARE(r[3].value(QStringLiteral("items")), QJsonValue(QJsonValue::Null));
    QCOMPARE(hr(r[5]), QStringLiteral("0x00000000")); // the library is still sound
}

void tst_bvlexports::windowsWithoutGui()
{
    // bvlhost has no GUI application object: no window can be made, and nothing breaks.
    const QList<QJsonObject> r = run(initLine() + QStringLiteral(
        "isvisible\nshow 2052\nisvisible\nclose\nclose\npretranslate\ndelayfree\ngetconfig size\n"));
    QCOMPARE(r.size(), 9);
    QCOMPARE(r[1].value(QStringLiteral("visible")).toInt(), 0);
    // Showing the window fails with an error code, and the visible flag stays 0 before and after
    // it.
    QCOMPARE(hr(r[2]), QStringLiteral("0x8007057F"));
    QCOMPARE(r[3].value(QStringLiteral("visible")).toInt(), 0);
    QCOMPARE(r[6].value(QStringLiteral("handled")).toInt(), 0);
    // The model still answers after both close calls and the delayed free: the current profile is
    // A, giving 24 + 2 + 2 = 28.
    QCOMPARE(r[8].value(QStringLiteral("size")).toInt(), 28);
}

void tst_bvlexports::policyLock()
{
    // The explicit length is needed because a byte array made from a plain C string would end at
    // the first zero. These four bytes are the DWORD 0.
    setRaw(kPolicyKey, QStringLiteral("PriorityOn"), platform::REG_DWORD, QByteArray("\0\0\0\0", 4));
    setRaw(kPolicyKey, QStringLiteral("ProfileContent"), platform::REG_SZ,
           utf16z(QStringLiteral("<profiles><profile name=\"Corp\"/><profile name=\"Corp2\"/></profiles>")));
    const QList<QJsonObject> r = run(initLine() + QStringLiteral(
        "setprio 1\ngetconfig buf 64\nsetactive A\nsetactive nowhere\ngetconfig buf 64\nsetactive CORP2\ngetconfig buf 64\n"
        "names size\n"));
    QCOMPARE(r.size(), 9);
    // A value set by policy cannot be changed by the host: the setter is refused with access
    // denied, and the configuration read next still shows 0.
    QCOMPARE(hr(r[1]), QStringLiteral("0x80070005"));
    QCOMPARE(r[2].value(QStringLiteral("prioritizationOn")).toInt(), 0);
    QCOMPARE(r[2].value(QStringLiteral("name")).toString(), QStringLiteral("Corp"));
    QCOMPARE(hr(r[3]), QStringLiteral("0x80070005"));
    // Under a policy profile list an unknown name is refused, unlike in setActiveProfile(), where
    // it falls back to the first default. A is refused too, although the default file has it, and
    // Corp stays current.
    QCOMPARE(hr(r[4]), QStringLiteral("0x80070005"));
    QCOMPARE(r[5].value(QStringLiteral("name")).toString(), QStringLiteral("Corp"));
    QCOMPARE(hr(r[6]), QStringLiteral("0x00000000"));
    // Switching between the policy's own profiles is allowed, again ignoring case and keeping the
    // caller's spelling.
    QCOMPARE(r[7].value(QStringLiteral("name")).toString(), QStringLiteral("CORP2"));
    QCOMPARE(r[8].value(QStringLiteral("size")).toInt(), 46); // policy profiles are not listed

    // The user's own value is left as it was.
    platform::RegValue v;
    // The refused "setprio 1" must not have written anything under the user's key, which is
    // checked here from the test process.
    QCOMPARE(platform::RegistryStore().queryValue(platform::RegHive::CurrentUser, kSubKey.toStdString(), "PriorityOn", &v),
             platform::RegResult::ValueNotFound);
}

void tst_bvlexports::settersNeverCallBack()
{
    const QList<QJsonObject> r = run(initLine() + QStringLiteral(
        "setprio 0\nsetteaming 1\nsetactive BB\nupdate 1 eth0 1 2\ngetconfig buf 64\ncallbacks\n"));
    QCOMPARE(r.size(), 7);
    // These two values show that the setters took effect; without them a callback count of 0 would
    // prove little.
    QCOMPARE(r[5].value(QStringLiteral("prioritizationOn")).toInt(), 0);
    QCOMPARE(r[5].value(QStringLiteral("teamingOn")).toInt(), 1);
    QCOMPARE(r[6].value(QStringLiteral("count")).toInt(), 0);
}

// A core application without a GUI is enough, as this process only starts the host and reads its
// output.
QTEST_GUILESS_MAIN(tst_bvlexports)
#include "tst_bvlexports.moc"
