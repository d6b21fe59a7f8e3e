/*
 * Runs a farm server on a thread of this process and takes the real login dialog through to a
 * working main window against it, so benchmarks can measure the client without an outside server.
 * The calls build on each other: redirect the home folders, start the farm, log in, wait for the
 * links, then open a folder. The client finds the farm through an address file holding the port
 * the farm got. The waits all go through waitFor, which keeps the caller's event loop turning
 * while the farm works on its own thread. Environment variables, the address folder and the
 * LoginTable instance are shared by the whole process.
 */
#include "LocalFarmLogin.h"

#include "BusinessAddress.h"
#include "BusinessHandlers.h"
#include "DemoCases.h"
#include "FarmCluster.h"
#include "Handlers.h"
#include "LoginDlg.h"
#include "LoginTable.h"
#include "MainWindow.h"
#include "QtRegistry.h"
#include "FormSkyDrive_online.h"
#include "SkyDriveBrowser.h"
#include "SettingsKey.h"
#include "TcpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

namespace benchutil {

void usePrivateHome(const QString &dir)
{
    // The folders are made before the variables name them, so whatever opens a file there finds
    // its folder.
    for (const char *sub : {"registry", "data", "config"})
        QDir().mkpath(dir + QLatin1Char('/') + QLatin1String(sub));
    qputenv("KORVANE_REGISTRY_DIR", (dir + QStringLiteral("/registry")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (dir + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (dir + QStringLiteral("/config")).toLocal8Bit());
}

void setClientSetting(const char *name, const QString &value)
{
    platform::regWriteString(platform::RegHive::CurrentUser, QString::fromLatin1(platform::kClientSettingsKey),
                             QLatin1String(name), value);
}

void useClientHome(const QString &dir)
{
    // Has to come first: the settings below go to the registry, and without the redirect they
    // would be written to the user's own.
    usePrivateHome(dir);
    setClientSetting("PluginJobPort", QStringLiteral("0"));
    setClientSetting("ResultDir", dir + QStringLiteral("/results"));
}

// Tests the condition before the time, so one that already holds returns true even with ms 0. It
// must run on the thread whose events make the condition come true. The limit is only looked at
// between rounds, so a slow event handler can overrun it.
bool waitFor(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending; the short sleep keeps the loop
        // from using a full core.
        QThread::msleep(5);
    }
    return true;
}

FarmOnThread::FarmOnThread(const QString &dataDir)
{
    m_thread.setObjectName(QStringLiteral("farm"));
    m_thread.start();
    m_context.moveToThread(&m_thread);
    // The farm is created on its own thread, so the Qt objects made here belong to that thread.
    // The blocking call makes the captures by reference valid and m_started readable afterwards;
    // it needs the thread to be running already, or it would wait forever.
    QMetaObject::invokeMethod(&m_context, [&] {
        m_farm = new FarmCluster;
        m_farm->business().setWarmBodyBytes(FarmServer::kWarmBodyBytes);   // as the farm program
        m_started = m_farm->start();
        installAllHandlers(*m_farm, dataDir);
    }, Qt::BlockingQueuedConnection);
    // m_ini stays empty here, which tells the destructor that there is no address file to undo.
    // The farm object exists all the same and is still deleted there.
    if (!m_started)
        return;
    // The run's own address file, beside its data rather than the shared benchmark binary.
    const QString folder = dataDir + QStringLiteral("/program");
    QDir().mkpath(folder);
    m_ini = folder + QStringLiteral("/IPAndPort.ini");
    QFile f(m_ini);
    if (f.open(QIODevice::WriteOnly))
        f.write(QStringLiteral("{\"IP\":\"127.0.0.1\",\"PORT\":\"%1\"}").arg(m_farm->ports().business).toUtf8());
    BusinessAddress::setAddressFolderForTests(folder);
}

FarmOnThread::~FarmOnThread()
{
    if (!m_ini.isEmpty()) {
        BusinessAddress::setAddressFolderForTests(QString());
        QFile::remove(m_ini);
    }
    // The farm is deleted on the thread that made it, and before quit(), because a blocking call
    // to a thread without a running event loop would not return.
    QMetaObject::invokeMethod(&m_context, [&] { delete m_farm; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

// Fills in and clicks the dialog's own widgets, as a user would. Returns null after a message when
// the connection takes over 20 seconds or the login over 30.
MainWindow *loginAsDemo(LoginDlg &dlg)
{
    if (!waitFor([&] { return dlg.loginState() == LOGIN_STATE_CONNECTED; }, 20000)) {
        std::fprintf(stderr, "no connection to the farm\n");
        return nullptr;
    }
    dlg.findChild<QLineEdit *>(QStringLiteral("m_lineEditUserName"))->setText(QStringLiteral("demo"));
    auto *password = dlg.findChild<QLineEdit *>(QStringLiteral("m_lineEditPassWord"));
    password->clear();
    password->setText(QStringLiteral("demo123"));
    if (password->text().isEmpty())
        password->setText(QStringLiteral("demo123"));
    dlg.findChild<QPushButton *>(QStringLiteral("m_pushButtonLogin"))->click();
    MainWindow *window = nullptr;
    // The order of the tests matters: the window is asked for only once the state is online, and
    // its server only once there is a window. The last poll leaves the window in the variable.
    if (!waitFor([&] { return dlg.loginState() == LOGIN_STATE_ONLINE && (window = dlg.mainWindow()) != nullptr
                              && window->tcpServer() && window->tcpServer()->isListening(); }, 30000)) {
        auto *error = dlg.findChild<QLabel *>(QStringLiteral("m_labelErrorMsg"));
        std::fprintf(stderr, "login did not finish (state %d, window %s): %s\n", dlg.loginState(),
                     dlg.mainWindow() ? "made" : "none", error ? qPrintable(error->text()) : "");
        return nullptr;
    }
    return window;
}

namespace {

// The links of the login not logged in yet, named for a person ("farm 1 upload link 2").
QStringList linksOut()
{
    // Builds the list anew on each call, so it shows the state of the moment. Upload has a link
    // per index; download and web disk have one per farm.
    LoginTable *links = LoginTable::instance();
    QStringList out;
    for (int farm : links->getFarmIds()) {
        for (int index : links->getUploadLinkIndexes(farm)) {
            if (!links->isLoggedIn_FileUpload(farm, index))
                out << QStringLiteral("farm %1 upload link %2").arg(farm).arg(index);
        }
        if (!links->isLoggedIn_FileDownload(farm))
            out << QStringLiteral("farm %1 download link").arg(farm);
        if (!links->isLoggedIn_WebDisk(farm))
            out << QStringLiteral("farm %1 web-disk link").arg(farm);
    }
    return out;
}

} // namespace

// Both tests are needed: without farms linksOut() is empty as well, and the wait would end before
// the login had listed anything.
bool waitLinksLoggedIn(int ms)
{
    // A login lists its farms, and each farm its upload slots, before any link connects.
    if (waitFor([] { return !LoginTable::instance()->getFarmIds().isEmpty() && linksOut().isEmpty(); }, ms))
        return true;
    const QStringList out = linksOut();
    std::fprintf(stderr, "the links of the farm did not log in within %d s: %s\n", ms / 1000,
                 out.isEmpty() ? "no farm in the login" : qPrintable(out.join(QStringLiteral(", "))));
    return false;
}

// Returns the row of the huge folder in the browser, or -1 after a message. The window must be
// logged in, since the listing comes from the farm.
int openDemoOutputHugeFolder(MainWindow *w)
{
    auto *view = w->findChild<FormSkyDrive_online *>(QStringLiteral("onlineSkyDrivePage"));
    if (!view) {
        std::fprintf(stderr, "the online web disk page is not there\n");
        return -1;
    }
    SkyDriveBrowser *browser = view->browser();
    w->slotMoveToSkyDriveByOrder(QString::fromUtf8(farmbusiness::kDemoOrder), 1);
    int row = -1;
    // A found row isn't enough while the listing is still refreshing. The result of the wait isn't
    // looked at, because row itself tells whether the folder turned up.
    waitFor([&] {
        for (int i = 0; i < browser->rowCount(); ++i) {
            if (browser->file(i).fileId == farmdemo::kHugeFolderId)
                row = i;
        }
        return row >= 0 && !browser->isRefreshing();
    }, 20000);
    if (row < 0)
        std::fprintf(stderr, "the folder of 100,000 entries is not in the demo order's output\n");
    return row;
}

} // namespace benchutil
