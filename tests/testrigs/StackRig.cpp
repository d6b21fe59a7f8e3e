/*
 * Runs the whole client against a farm inside the test process. LocalFarm brings the server up and
 * writes the address file, so it has to exist before a login window looks for the farm. The login
 * helpers then work the window's own widgets and wait on the login state and on each link. The
 * remaining helpers build transfer rows, block a thread, make test bytes and end the client's run.
 */
#include "StackRig.h"

#include "BusinessAddress.h"
#include "CommonFunc.h"
#include "QtRegistry.h"
#include "StartUp.h"

#include "FileHandlers.h"
#include "Handlers.h"
#include "LoginDlg.h"
#include "LoginTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QtTest>

namespace stackrig {

Stall::Stall(QThread *thread)
    : m_anchor(new QObject)
    , m_entered(std::make_shared<QSemaphore>())
    , m_release(std::make_shared<QSemaphore>())
{
    // The anchor belongs to the given thread, so the call queued on it runs in that thread's event
    // loop and blocks it there.
    m_anchor->moveToThread(thread);
    // The semaphores outlive this object: the blocked call may start late.
    QMetaObject::invokeMethod(m_anchor, [entered = m_entered, release = m_release] {
        entered->release();
        // The limit of 30 s frees the thread even if resume is not called.
        release->tryAcquire(1, 30000);
    }, Qt::QueuedConnection);
    // Waits until the thread is really inside the blocking call. If it does not get there within 5
    // s, running() reports false.
    m_running = m_entered->tryAcquire(1, 5000);
}

Stall::~Stall()
{
    resume();
    // The anchor lives in the other thread, so it is deleted by that thread's event loop, once the
    // blocked call has returned.
    m_anchor->deleteLater();
}

void Stall::resume()
{
    // One release matches the one acquire. The destructor calls this again after an explicit
    // resume, and the flag keeps that from adding a second.
    if (!m_resumed)
        m_release->release();
    m_resumed = true;
    m_running = false;
}

// env is declared before iniPath and is therefore already built when its root is read here.
LocalFarm::LocalFarm()
    : iniPath(env.root() + QStringLiteral("/program/IPAndPort.ini"))
{
    if (!farm.start())
        qFatal("farm did not start: %s", qPrintable(farm.errorString()));
    installAllHandlers(farm, serverFiles.path());
    // Looked up among the farm's children, after the handlers are installed. It is null if there
    // is no such child.
    store = farm.findChild<FarmFileStore *>();
    // The run's own address file, where no other run of the same test binary looks.
    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    QFile ini(iniPath);
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || ini.write(QStringLiteral("{\"IP\":\"127.0.0.1\",\"PORT\":\"%1\"}").arg(farm.ports().business).toUtf8()) <= 0)
        qFatal("cannot write %s", qPrintable(iniPath));
    // Done last, when the file with this run's business port is complete.
    BusinessAddress::setAddressFolderForTests(QFileInfo(iniPath).absolutePath());
}

LocalFarm::~LocalFarm()
{
    BusinessAddress::setAddressFolderForTests(QString());
}

void sendDemoLogin(LoginDlg &dlg)
{
    sendLogin(dlg, QStringLiteral("demo"), QStringLiteral("demo123"));
}

// The widgets are found by object name, so a rename in the login window has to be followed here.
void sendLogin(LoginDlg &dlg, const QString &user, const QString &password)
{
    dlg.findChild<QLineEdit *>(QStringLiteral("m_lineEditUserName"))->setText(user);
    auto *box = dlg.findChild<QLineEdit *>(QStringLiteral("m_lineEditPassWord"));
    box->clear();
    box->setText(password);
    if (box->text().isEmpty())   // the first key stroke on a saved placeholder only clears it
        box->setText(password);
    dlg.findChild<QPushButton *>(QStringLiteral("m_pushButtonLogin"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_ONLINE), 40000);
}

void waitAllLinksLoggedIn()
{
    LoginTable *links = LoginTable::instance();
    // The full set of three is awaited first, since the loop below would otherwise check just the
    // links that exist so far.
    QTRY_COMPARE_WITH_TIMEOUT(links->getUploadLinkIndexes(kFarm).size(), 3, 40000);
    for (int index : links->getUploadLinkIndexes(kFarm))
        QTRY_VERIFY_WITH_TIMEOUT(links->isLoggedIn_FileUpload(kFarm, index), 40000);
    QTRY_VERIFY_WITH_TIMEOUT(links->isLoggedIn_FileDownload(kFarm), 40000);
    QTRY_VERIFY_WITH_TIMEOUT(links->isLoggedIn_WebDisk(kFarm), 40000);
}

FileUploadMsg_c projectUpload(LoginDlg &dlg, const QString &local, qint64 size, qint64 uploadFileId,
                              const QString &project)
{
    FileUploadMsg_c msg;
    msg.username = dlg.recvLogin().nickname;
    msg.status = UPLOAD_WAITING;
    msg.filename = QFileInfo(local).fileName();
    msg.localpath = local;
    // Only the file name goes into the farm path: "/a/b/x.max" becomes "/input/x.max".
    msg.uploadpath = QStringLiteral("/input/") + msg.filename;
    msg.projectnum = project;
    msg.numtype = 1;
    msg.filesize = size;
    msg.uploadFileId = uploadFileId;
    msg.farmId = kFarm;
    return msg;
}

bool useLanguage(const QString &language, QTranslator &translator)
{
    const QString key = CommonFunc::settingsKey();
    platform::regWriteString(platform::RegHive::CurrentUser, key, QStringLiteral("Language"), language);
    platform::regWriteString(platform::RegHive::CurrentUser, key, QStringLiteral("InstallDir"),
                             qEnvironmentVariable("KORVANE_TEST_BIN"));
    // The install folder holds the first-start guide too: not this time.
    platform::regWriteString(platform::RegHive::CurrentUser, key, QStringLiteral("IsFirstStart"), QStringLiteral("0"));
    return StartUp::installTranslator(translator);
}

void loginAsDemo(LoginDlg &dlg)
{
    loginAs(dlg, QStringLiteral("demo"), QStringLiteral("demo123"));
}

void shutDown(LoginDlg &dlg)
{
    dlg.slotShutdown();
    // Queued before exec() starts, so the loop finds its own exit waiting and returns after one
    // turn.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

void loginAs(LoginDlg &dlg, const QString &user, const QString &password)
{
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_CONNECTED), 40000);
    sendLogin(dlg, user, password);
    // A failed wait returns from sendLogin alone, so without this check the steps below would run
    // with no session.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(dlg.mainWindow());
    waitAllLinksLoggedIn();
}

// Keeps the low byte of each 32-bit state, so the same seed gives the same bytes. From seed 1 the
// state goes to 8193, stays there, then becomes 270369 (0x42021), and the first byte is 0x21. A
// seed of 0 would give nothing but zeros.
QByteArray pattern(int size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = seed;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        data[i] = char(x);
    }
    return data;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

FileDownloadMsg_c queuedDownload(LoginDlg &dlg, qint64 fileId, const QString &local, qint64 size)
{
    FileDownloadMsg_c msg;
    msg.username = dlg.recvLogin().nickname;
    msg.id = fileId;
    msg.status = DOWNLOAD_WAITING;
    msg.filename = QFileInfo(local).fileName();
    msg.localpath = local;
    msg.filesize = size;
    msg.farmId = kFarm;
    return msg;
}

QStringList withoutWarningLimit(QStringList args)
{
    // A limit given by the caller stands. Otherwise 0 is added, which Qt Test takes as no limit.
    if (!args.contains(QStringLiteral("-maxwarnings")))
        args << QStringLiteral("-maxwarnings") << QStringLiteral("0");
    return args;
}

} // namespace stackrig
