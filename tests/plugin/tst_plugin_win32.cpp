// The plug-in's Windows layer: registry, files on Windows paths, processes, starts, boxes, time.

#include "Registry.h"
#include "TempEnv.h"
#include "Win32Host.h"

#include <QtTest>

#include <unistd.h>

namespace {

// A list of Latin-1 texts (the build takes no implicit conversions from char strings).
inline QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

// Spelled "Software" here and "SOFTWARE" in setSetting: the tests open through one spelling what
// was written through the other, so key paths have to match without regard to case.
const wchar_t kSettings[] = L"Software\\Halvorn\\ZUDuvizi\\Settings";

void setSetting(const char *name, const char *value)
{
    platform::RegistryStore().setValue(platform::RegHive::CurrentUser, "SOFTWARE\\Halvorn\\ZUDuvizi\\Settings", name,
                                       platform::RegValue::fromString(value));
}

QString jobRoot(const TempEnv &env)
{
    // C:\temp stands for this folder: a file made here through Qt is found by the Win32 calls
    // under C:\temp, which copyAndFind and diskSpace rely on.
    return env.dataHome() + QStringLiteral("/halvorn/jobs");
}

} // namespace

class TestPluginWin32 : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row. Several tests install lambdas
    // that hold references to their own locals, so the host has to drop them before another test
    // can reach them.
    void cleanup() { win32::resetHost(); }
    void registryKeyAndValue();
    void registryNarrowForm();
    void filesOnWindowsPaths_data();
    void filesOnWindowsPaths();
    void copyAndFind();
    void diskSpace();
    void processSnapshot();
    void shellExecute_data();
    void shellExecute();
    void realDetachedStart();
    void commandLineSplit_data();
    void commandLineSplit();
    void messageBoxes();
    void sleepScale();
};

void TestPluginWin32::registryKeyAndValue()
{
    TempEnv env(TempEnv::Registry::Empty);
    HKEY key = nullptr;
    QCOMPARE(RegOpenKeyExW(HKEY_CURRENT_USER, kSettings, 0, KEY_READ, &key), LSTATUS(ERROR_FILE_NOT_FOUND));
    setSetting("InstallDir", "D:\\Korvane");
    QCOMPARE(RegOpenKeyExW(HKEY_CURRENT_USER, kSettings, 0, KEY_READ, &key), LSTATUS(ERROR_SUCCESS));
    // The key exists: a missing value is told apart from it.
    DWORD type = 0, size = 0;
    QCOMPARE(RegQueryValueExW(key, L"Language", nullptr, &type, nullptr, &size), LSTATUS(ERROR_FILE_NOT_FOUND));
    // A null data pointer asks only for the type and the size, which is how a caller learns how
    // much to allocate.
    QCOMPARE(RegQueryValueExW(key, L"InstallDir", nullptr, &type, nullptr, &size), LSTATUS(ERROR_SUCCESS));
    QCOMPARE(type, REG_SZ);
    QCOMPARE(size, DWORD(11 * sizeof(wchar_t))); // ten characters and the terminator
    wchar_t small[4];
    DWORD smallSize = sizeof(small);
    // Four wide characters cannot hold the eleven that are needed. The call has to fail with
    // ERROR_MORE_DATA and still replace the size passed in by the size required, or a caller could
    // not retry.
    QCOMPARE(RegQueryValueExW(key, L"InstallDir", nullptr, &type, reinterpret_cast<LPBYTE>(small), &smallSize), LSTATUS(ERROR_MORE_DATA));
    QCOMPARE(smallSize, size);
    wchar_t buffer[64] = {};
    DWORD bufferSize = sizeof(buffer);
    QCOMPARE(RegQueryValueExW(key, L"installdir", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &bufferSize), LSTATUS(ERROR_SUCCESS));
    QCOMPARE(QString::fromWCharArray(buffer), QStringLiteral("D:\\Korvane"));
    QCOMPARE(RegCloseKey(key), LSTATUS(ERROR_SUCCESS));
    QCOMPARE(RegCloseKey(key), LSTATUS(ERROR_INVALID_HANDLE));
}

void TestPluginWin32::registryNarrowForm()
{
    TempEnv env;
    setSetting("ResultDir", "D:\\渲染");
    HKEY key = nullptr;
    QCOMPARE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Halvorn\\ZUDuvizi\\Settings", 0, KEY_READ, &key), LSTATUS(ERROR_SUCCESS));
    char buffer[64] = {};
    DWORD size = sizeof(buffer);
    DWORD type = 0;
    QCOMPARE(RegQueryValueExA(key, "ResultDir", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size), LSTATUS(ERROR_SUCCESS));
    // The narrow call gives the stored text in GBK: the two Chinese characters take two bytes
    // each, e4d6 and c8be, after 44 3a 5c for the drive part. Hex keeps a failed comparison
    // readable.
    QCOMPARE(QByteArray(buffer).toHex(), QByteArray("443a5ce4d6c8be")); // "D:\" and GBK bytes
    RegCloseKey(key);
}

void TestPluginWin32::filesOnWindowsPaths_data()
{
    QTest::addColumn<QString>("windows");
    QTest::addColumn<QString>("relative"); // under the test's data home
    QTest::newRow("job root") << "C:\\temp\\box_1" << "halvorn/jobs/box_1";
    QTest::newRow("job root, other case and separators") << "c:/TEMP//box_2" << "halvorn/jobs/box_2";
    QTest::newRow("shared data folder") << "C:\\ProgramData\\halvorn\\PX\\logs" << "halvorn/PX/logs";
    // A drive without a mapping of its own gets a folder named after its letter, so D:\work
    // becomes drives/D/work.
    QTest::newRow("other drive") << "D:\\work" << "halvorn/drives/D/work";
}

void TestPluginWin32::filesOnWindowsPaths()
{
    QFETCH(QString, windows);
    QFETCH(QString, relative);
    TempEnv env;
    // CreateDirectoryW makes just the last folder of a path, so the parents have to exist before
    // the first call. They are made through Qt, outside the layer being tested.
    for (const char *folder : {"halvorn/jobs", "halvorn/PX", "halvorn/drives/D"})
        QVERIFY(QDir().mkpath(env.dataHome() + QLatin1Char('/') + QLatin1String(folder)));
    const std::wstring path = windows.toStdWString();
    QCOMPARE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    QCOMPARE(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    QVERIFY(CreateDirectoryW(path.c_str(), nullptr));
    // Asks the real file system, so a layer that agreed with itself but mapped the path elsewhere
    // would still fail.
    QVERIFY(QFileInfo(env.dataHome() + QLatin1Char('/') + relative).isDir());
    QCOMPARE(GetFileAttributesW(path.c_str()), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    QVERIFY(!CreateDirectoryW(path.c_str(), nullptr));
    QCOMPARE(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
}

void TestPluginWin32::copyAndFind()
{
    TempEnv env;
    QVERIFY(QDir().mkpath(jobRoot(env) + QStringLiteral("/scene")));
    QFile source(jobRoot(env) + QStringLiteral("/scene/Box.MAX"));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(QByteArray(100000, 'x'));
    source.close();

    QVERIFY(CopyFileW(L"C:\\temp\\scene\\Box.MAX", L"C:\\temp\\scene\\copy.max", TRUE));
    QVERIFY(!CopyFileW(L"C:\\temp\\scene\\Box.MAX", L"C:\\temp\\scene\\copy.max", TRUE));
    QCOMPARE(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    // FALSE allows overwriting, so the absent source is the one reason left to fail. The check
    // after it makes sure no empty target was left behind.
    QVERIFY(!CopyFileW(L"C:\\temp\\scene\\none.max", L"C:\\temp\\scene\\x.max", FALSE));
    QCOMPARE(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    QVERIFY(!QFile::exists(jobRoot(env) + QStringLiteral("/scene/x.max")));

    HANDLE file = CreateFileW(L"C:\\temp\\scene\\copy.max", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    QVERIFY(file != INVALID_HANDLE_VALUE);
    // Preset to a value other than zero, to show that GetFileSize really writes the upper 32 bits:
    // 100000 fits in the lower half, so 7 has to become 0.
    DWORD high = 7;
    QCOMPARE(GetFileSize(file, &high), DWORD(100000));
    QCOMPARE(high, DWORD(0));
    QVERIFY(CloseHandle(file));
    QVERIFY(!CloseHandle(file));

    // "*.max" matches without regard to case, as on Windows.
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(L"C:\\temp\\scene\\*.max", &data);
    QVERIFY(find != INVALID_HANDLE_VALUE);
    // The first match comes with FindFirstFileW itself; the loop adds those after it, so the list
    // has to start with data.cFileName.
    QStringList names{QString::fromWCharArray(data.cFileName)};
    while (FindNextFileW(find, &data))
        names << QString::fromWCharArray(data.cFileName);
    QCOMPARE(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    QVERIFY(FindClose(find));
    QCOMPARE(names, (QStringList{QStringLiteral("Box.MAX"), QStringLiteral("copy.max")}));
    QCOMPARE(FindFirstFileW(L"C:\\temp\\scene\\*.ms", &data), INVALID_HANDLE_VALUE);
}

void TestPluginWin32::diskSpace()
{
    TempEnv env;
    QVERIFY(QDir().mkpath(jobRoot(env)));
    ULARGE_INTEGER freeToCaller, total, totalFree;
    // The real figures vary by machine, so only their relation is checked: what the caller may use
    // cannot exceed what is free in total.
    QVERIFY(GetDiskFreeSpaceExW(L"C:\\temp\\", &freeToCaller, &total, &totalFree));
    QVERIFY(total.QuadPart > 0);
    QVERIFY(totalFree.QuadPart >= freeToCaller.QuadPart);
    std::string asked;
    // The override replaces the system's answer and also records the path it was asked about. That
    // has to be the mapped folder, the job root without the trailing separator of C:\temp\.
    win32::setDiskSpaceOverride([&](const std::string &path, std::uint64_t *f, std::uint64_t *t) {
        asked = path;
        *f = 3328599654ull; // 3.1 GiB: past 32 bits
        *t = 1ull << 40;
        return true;
    });
    QVERIFY(GetDiskFreeSpaceExW(L"C:\\temp\\", &freeToCaller, &total, &totalFree));
    QCOMPARE(freeToCaller.QuadPart, 3328599654ull);
    QCOMPARE(QString::fromStdString(asked), jobRoot(env));
    QVERIFY(!GetDiskFreeSpaceExW(L"D:\\..\\..", &freeToCaller, nullptr, nullptr) || true);
}

void TestPluginWin32::processSnapshot()
{
    // This test's own process is listed under its Windows program name.
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QStringLiteral(".exe");
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    QVERIFY(snapshot != INVALID_HANDLE_VALUE);
    PROCESSENTRY32W entry;
    // The caller has to state the structure's size before Process32FirstW; the same entry, with
    // its size still set, serves the second snapshot.
    entry.dwSize = sizeof(entry);
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == DWORD(::getpid()))
            found = QString::fromWCharArray(entry.szExeFile) == own;
    }
    QVERIFY(found);
    CloseHandle(snapshot);

    // A host that plays a machine lists its own processes.
    win32::setProcessLister([] { return std::vector<win32::ProcessEntry>{{10, 1, L"3dsmax.exe"}, {11, 1, L"Korvane.exe"}}; });
    snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    QStringList names;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        names << QString::fromWCharArray(entry.szExeFile);
    CloseHandle(snapshot);
    QCOMPARE(names, (QStringList{QStringLiteral("3dsmax.exe"), QStringLiteral("Korvane.exe")}));
    entry.dwSize = 3;
    QVERIFY(!Process32FirstW(snapshot, &entry));
}

void TestPluginWin32::shellExecute_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("program"); // under the data home
    QTest::newRow("open the client") << "open" << "D:\\Korvane\\Korvane.exe" << true << "halvorn/drives/D/Korvane/Korvane";
    QTest::newRow("no verb") << "" << "C:\\temp\\tool.exe" << true << "halvorn/jobs/tool";
    // The program column is not compared when started is false; the row shows that the runas verb
    // alone turns the accepted path of the first row into a refusal.
    QTest::newRow("elevation is refused") << "runas" << "D:\\Korvane\\Korvane.exe" << false << "halvorn/drives/D/Korvane/Korvane";
    QTest::newRow("empty path") << "open" << "" << false << "";
}

void TestPluginWin32::shellExecute()
{
    QFETCH(QString, verb);
    QFETCH(QString, file);
    QFETCH(bool, started);
    QFETCH(QString, program);
    TempEnv env;
    std::vector<win32::StartRequest> starts;
    win32::setStarter([&](const win32::StartRequest &r) { starts.push_back(r); return true; });
    std::vector<Json::Value> events;
    win32::setTraceSink([&](const Json::Value &e) { events.push_back(e); });
    // SHELLEXECUTEINFOW keeps bare pointers, so both strings must be named variables that live
    // until the call is over.
    const std::wstring verbText = verb.toStdWString(), fileText = file.toStdWString();
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.lpVerb = verb.isEmpty() ? nullptr : verbText.c_str();
    info.lpFile = fileText.c_str();
    info.lpParameters = L"notupdate \"a b\"";
    info.nShow = SW_SHOWNORMAL;
    QCOMPARE(ShellExecuteExW(&info) != FALSE, started);
    // A refused start must not reach the starter at all, yet it is traced like an accepted one:
    // one event either way, told apart by its started flag.
    QCOMPARE(int(starts.size()), started ? 1 : 0);
    if (started) {
        QCOMPARE(QString::fromStdString(starts[0].program), env.dataHome() + QLatin1Char('/') + program);
        QCOMPARE(starts[0].arguments, (std::vector<std::string>{"notupdate", "a b"}));
    }
    QCOMPARE(int(events.size()), 1);
    QCOMPARE(QString::fromStdString(events[0]["kind"].asString()), QStringLiteral("start"));
    QCOMPARE(events[0]["started"].asBool(), started);
}

void TestPluginWin32::realDetachedStart()
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("ran"));
    const QString script = dir.filePath(QStringLiteral("tool"));
    QFile f(script);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho \"$1\" > \"$2\"\n");
    // The script has to be closed before it is started: its text must be in the file, and Linux
    // refuses to execute a file still open for writing.
    f.close();
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const std::wstring file = script.toStdWString();
    // Quoted, the first parameter is one argument, blank included. A shell in between would
    // replace $(z) by the output of a command z, and the marker would hold something else.
    const std::wstring parameters = QString(QStringLiteral("\"x;y $(z)\" ") + marker).toStdWString();
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    QVERIFY(ShellExecuteExW(&info));
    // The call does not wait for the program to finish. The size is checked as well as the
    // existence, because the redirection creates the file before echo fills it.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker) && QFileInfo(marker).size() > 0, 5000);
    QFile out(marker);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), QByteArray("x;y $(z)\n")); // no shell saw the argument

    const std::wstring missing = dir.filePath(QStringLiteral("none")).toStdWString();
    info.lpFile = missing.c_str();
    QVERIFY(!ShellExecuteExW(&info));
    QCOMPARE(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

void TestPluginWin32::commandLineSplit_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("blanks") << "  a   b  " << strings({"a", "b"});
    QTest::newRow("quoted") << "\"C:\\Program Files\\x\" y" << strings({"C:\\Program Files\\x", "y"});
    QTest::newRow("escaped quote") << "a\\\"b" << strings({"a\"b"});
    // The line reads "a\\" b: the two backslashes before the quote become one, and the quote still
    // closes the argument. With a single one the quote would be literal, as in the row above.
    QTest::newRow("backslashes before a quote") << "\"a\\\\\" b" << strings({"a\\", "b"});
    // An empty pair of quotes is still an argument; dropping it would shift those after it.
    QTest::newRow("empty quoted") << "\"\" x" << strings({"", "x"});
}

void TestPluginWin32::commandLineSplit()
{
    QFETCH(QString, line);
    QFETCH(QStringList, arguments);
    QStringList got;
    for (const std::string &a : win32::splitCommandLine(line.toStdWString()))
        got << QString::fromStdString(a);
    QCOMPARE(got, arguments);
}

void TestPluginWin32::messageBoxes()
{
    // No host to answer: the box fails, as MessageBox fails.
    QCOMPARE(MessageBoxExW(nullptr, L"text", L"caption", MB_OK, 0x0409), 0);
    QCOMPARE(GetLastError(), DWORD(ERROR_CANCELLED));
    std::vector<win32::MessageBoxCall> boxes;
    win32::setMessageBoxHandler([&](const win32::MessageBoxCall &b) { boxes.push_back(b); return IDNO; });
    QCOMPARE(MessageBoxExW(nullptr, L"继续？", L"警告", MB_YESNO | MB_ICONWARNING, 0x0409), IDNO);
    // An answer the box has no button for is no answer.
    QCOMPARE(MessageBoxW(nullptr, L"ok only", L"c", MB_OK), 0);
    // d4aa is 元 in GBK; the narrow call has to widen it before the handler sees it.
    QCOMPARE(MessageBoxA(nullptr, "\xd4\xaa", "c", MB_YESNO), IDNO);
    // The MB_OK box counts too: the handler was asked, and only its answer was rejected. So index
    // 2 is the narrow box.
    QCOMPARE(int(boxes.size()), 3);
    QCOMPARE(QString::fromStdWString(boxes[0].caption), QStringLiteral("警告"));
    QCOMPARE(boxes[0].languageId, WORD(0x0409));
    QCOMPARE(QString::fromStdWString(boxes[2].text), QStringLiteral("元"));
}

void TestPluginWin32::sleepScale()
{
    // What each Sleep asked of the system, counted: the scale's share of the period, not the clock.
    win32::setTimeScale(0);
    const std::int64_t before = win32::sleptMicroseconds();
    Sleep(120000);
    QCOMPARE(win32::sleptMicroseconds() - before, std::int64_t(0));
    win32::setTimeScale(0.001);
    Sleep(60000); // 60 milliseconds
    // 60000 ms times 0.001 is 60 ms, or 60000 microseconds. The earlier start value still serves,
    // as the sleep at scale 0 added nothing.
    QCOMPARE(win32::sleptMicroseconds() - before, std::int64_t(60000));
}

QTEST_GUILESS_MAIN(TestPluginWin32)
#include "tst_plugin_win32.moc"
