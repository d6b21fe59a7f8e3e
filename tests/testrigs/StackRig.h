#pragma once
// What the whole-stack tests share: the demo login typed into the login window, the wait for the
// farm's five links, and test bytes.

#include "FarmCluster.h"
#include "TempEnv.h"
#include "TestFiles.h"   // writeTestFile for the fixtures
#include "TransferRecords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class FarmFileStore;
class QObject;
class QSemaphore;
class QThread;
class QTranslator;
class LoginDlg;

namespace stackrig {

// Keeps one of the client's threads busy (its event loop blocked) until resumed, as a worker is
// while it hashes, packs or waits for the store.
class Stall
{
public:
    explicit Stall(QThread *thread);
    ~Stall();
    Stall(const Stall &) = delete;
    Stall &operator=(const Stall &) = delete;
    bool running() const { return m_running; }
    void resume();

private:
    QObject *m_anchor;
    std::shared_ptr<QSemaphore> m_entered;
    std::shared_ptr<QSemaphore> m_release;
    bool m_running = false;
    bool m_resumed = false;
};

constexpr int kFarm = 1;   // the farm the local login hands out

// A complete farm with every handler, its files on disk in a private folder, and the client's
// address file in the run's own folder, where the login window is told to read it (never beside
// the test binary, which other runs of the same test share).
struct LocalFarm
{
    TempEnv env;
    QTemporaryDir serverFiles;
    FarmCluster farm;
    FarmFileStore *store = nullptr;
    QString iniPath;

    LocalFarm();
    ~LocalFarm();
};

// The client's language for the next login ("en-us" or "zh-cn"), with the translations read from the
// built program's folder (KORVANE_TEST_BIN) and no first-start guide. True when the English
// translation was installed into translator (the caller removes it).
bool useLanguage(const QString &language, QTranslator &translator);

// A waiting upload of a project's file on the local login's farm, as the upload window adds it.
FileUploadMsg_c projectUpload(LoginDlg &dlg, const QString &local, qint64 size, qint64 uploadFileId,
                              const QString &project);

// The demo account typed in and sent; returns once the session is online (a failed wait fails the
// test: check QTest::currentTestFailed()).
void sendDemoLogin(LoginDlg &dlg);
// The same with another account of the local farm (the operator "op" / "op123").
void sendLogin(LoginDlg &dlg, const QString &user, const QString &password);
// The three upload links, the download link and the web-disk link of the farm, all logged in.
void waitAllLinksLoggedIn();
// The window connected, the demo login, the main window and every link of the farm.
void loginAsDemo(LoginDlg &dlg);
void loginAs(LoginDlg &dlg, const QString &user, const QString &password);

// The client shut down as at the end of a run (LoginDlg::slotShutdown). The closing login window
// quits the application; with no event loop running, Qt keeps that quit, and every later local
// loop (a modal question, QSignalSpy::wait) would return at once. One empty turn of the
// application's loop takes it back, so that the next row of a test runs as the first did.
void shutDown(LoginDlg &dlg);

// A download row of the logged-in user, waiting, for the farm's file fileId.
FileDownloadMsg_c queuedDownload(LoginDlg &dlg, qint64 fileId, const QString &local, qint64 size);

// The test's arguments with no limit on warnings, unless they set one: a whole client logs more
// than Qt Test's default allows.
QStringList withoutWarningLimit(QStringList args);

// Bytes that no two chunks share (xorshift).
QByteArray pattern(int size, quint32 seed = 2463534242u);
QByteArray readAll(const QString &path);

} // namespace stackrig
