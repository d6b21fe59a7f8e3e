/*
 * Takes fixed-size messages from a local socket and answers each with one number. Create opens the
 * socket, OnReadyRead cuts the incoming bytes into messages, Dispatch picks the handler, and the
 * handler's result goes back on the same connection. The handlers share the library binding m_dll,
 * which the destructor unloads. A close sets m_quit at once, but the object is deleted only when
 * no nested event loop runs. Send and SendTo are the client side and need no instance.
 */
#include "CTrayNotifyWnd.h"

#include "AccSystem.h"
#include "AccWinCodes.h"
#include "CAcceleratorUI.h"
#include "CEngine.h"
#include "CMeta.h"
#include "CQzvException.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QtEndian>

#include <sys/stat.h>

const char CTrayNotifyWnd::kServerName[] = "Brannic-Accelerator-Main";
// sizeof counts the terminating zero, so one is taken off to get the length of the name.
static_assert(sizeof CTrayNotifyWnd::kServerName - 1 <= platform::acc::kLongestRuntimeSocketName,
              "the runtime folder is chosen short enough for the longest socket name kept in it");

namespace {
// 4 bytes of message, 8 of wParam and 8 of lParam, packed without padding; the offsets 0, 4 and 12
// in OnReadyRead and SendTo depend on it.
constexpr int kMessageSize = 20;
}

int CTrayNotifyWnd::s_closeCheckMs = 100;

CTrayNotifyWnd::CTrayNotifyWnd()
{
    m_closeCheck.setSingleShot(false);
    connect(&m_closeCheck, &QTimer::timeout, this, &CTrayNotifyWnd::DestroyWhenOutermost);
}

CTrayNotifyWnd::~CTrayNotifyWnd()
{
    // WM_DESTROY
    m_dll.Unload();
    m_quit = true;
    // Null when Create found no runtime folder; then there is no socket file to remove either.
    if (m_server) {
        m_server->close();
        QFile::remove(ServerPath());
    }
    emit destroyed_();
}

QString CTrayNotifyWnd::ServerPath()
{
    const std::string folder = platform::acc::runtimeFolder();
    return folder.empty() ? QString() : QString::fromStdString(folder) + QLatin1Char('/') + QLatin1String(kServerName);
}

void CTrayNotifyWnd::Create()
{
    const QString path = ServerPath();
    if (path.isEmpty()) {
        m_dll.ApplyOrDefault(); // no private runtime folder (said at start-up): nothing to listen in
        return;
    }
    QLocalServer::removeServer(path); // we hold the instance lock: whatever is there is stale
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path))
        QZV_THROW(wincode::E_OUTOFMEMORY_, "CTrayNotifyWnd::Create");
    ::chmod(QFile::encodeName(path).constData(), 0600);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting clients, so the queue is emptied
        // each time.
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    m_dll.ApplyOrDefault();
}

void CTrayNotifyWnd::OnReadyRead(QLocalSocket *socket)
{
    // A local socket is a byte stream: a read may bring half a message or several. With 45 bytes
    // waiting, two messages are answered and the last 5 bytes stay buffered until the next
    // readyRead.
    while (socket->bytesAvailable() >= kMessageSize) {
        const QByteArray m = socket->read(kMessageSize);
        const auto *p = reinterpret_cast<const uchar *>(m.constData());
        const std::uint32_t message = qFromLittleEndian<quint32>(p);
        const std::uint64_t wParam = qFromLittleEndian<quint64>(p + 4);
        const std::int64_t lParam = qFromLittleEndian<qint64>(p + 12);
        const std::int64_t answer = Dispatch(message, wParam, lParam);
        uchar out[8];
        qToLittleEndian<qint64>(answer, out);
        socket->write(reinterpret_cast<const char *>(out), 8);
        socket->flush();
    }
}

std::int64_t CTrayNotifyWnd::Dispatch(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam)
{
    try {
        if (message == kInterprocessMessage)
            return OnInterprocessMessage(wParam, lParam);
        if (message == WM_CLOSE_) {
            OnClose();
            return 0;
        }
        if (message == kShowHomeMessage)
            return ShowHomeWindow();
        return 0;
    } catch (const std::exception &e) {
        return CAcceleratorUI::Instance().ProcessWndProcException(e, message);
    }
}

// Sets m_quit before asking for deletion, so QuitFlag already tells the truth while the object
// waits for a modal dialog to end.
void CTrayNotifyWnd::OnClose()
{
    if (m_dll.EnsureLoaded())
        m_dll.CloseMainWindow();
    m_quit = true;
    DestroyWhenOutermost();
}

void CTrayNotifyWnd::DestroyWhenOutermost()
{
    // The window goes from the outermost loop only: inside a modal dialog's loop it waits until
    // that dialog has ended (checked on a timer, not by spinning).
    if (QThread::currentThread()->loopLevel() <= 1) {
        // Stopped first, so that the timer cannot ask for the deletion again.
        m_closeCheck.stop();
        // Deferred, because a close may come from Dispatch: OnReadyRead still has to write the
        // answer to a socket owned by this object's server.
        deleteLater();
        return;
    }
    // A second close while waiting leaves the running timer alone instead of starting its period
    // afresh.
    if (!m_closeCheck.isActive())
        m_closeCheck.start(s_closeCheckMs);
}

// Takes effect when the timer is next started; a check already running keeps its old period.
void CTrayNotifyWnd::SetCloseCheckPeriod(int ms)
{
    s_closeCheckMs = ms;
}

std::int64_t CTrayNotifyWnd::OnInterprocessMessage(std::uint64_t wParam, std::int64_t lParam)
{
    try {
        switch (wParam) {
        case 1:
            m_dll.SetPrioritization(lParam != 0);
            return 0;
        // Asks whether the engine is idle: 1 when its flag word is 0 or equals IdleFlags(), 0 for
        // any other word. The engine is opened for reading anew for each question.
        case 2: {
            CEngine engine;
            engine.Open(CEngine::OPEN_READ);
            const std::uint32_t word = engine.GetFlags();
            return (word != 0 && word != CEngine::IdleFlags()) ? 0 : 1;
        }
        case 0: // a start's greeting: nothing to do (the home window waits for -show)
        default:
            // Unknown requests get the same 0 as the greeting, so a sender cannot tell them apart.
            return 0;
        }
    } catch (const CQzvException &e) {
        return e.Code();
    } catch (const std::exception &e) {
        return HResultFromException(e);
    } catch (...) {
        return wincode::E_FAIL_;
    }
}

std::int64_t CTrayNotifyWnd::ShowHomeWindow()
{
    try {
        return m_dll.ShowMainWindow(CMeta::Language()) ? 0 : wincode::E_FAIL_;
    } catch (const CQzvException &e) {
        return e.Code();
    } catch (const std::exception &e) {
        return HResultFromException(e);
    }
}

bool CTrayNotifyWnd::Send(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam, std::int64_t *answer,
                          int timeoutMs)
{
    return SendTo(ServerPath(), message, wParam, lParam, answer, timeoutMs);
}

// The timeout bounds each wait, not the whole call: with 2000 ms, connecting, writing and reading
// may take about 6 seconds together, and longer if the answer comes in pieces. False after the
// write does not prove that the message was not acted on.
bool CTrayNotifyWnd::SendTo(const QString &server, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam,
                            std::int64_t *answer, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(server);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    uchar m[kMessageSize];
    qToLittleEndian<quint32>(message, m);
    qToLittleEndian<quint64>(wParam, m + 4);
    qToLittleEndian<qint64>(lParam, m + 12);
    socket.write(reinterpret_cast<const char *>(m), kMessageSize);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The answer may arrive in parts, so it is read only once all 8 bytes are there.
    while (socket.bytesAvailable() < 8)
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    const QByteArray out = socket.read(8);
    if (answer)
        *answer = qFromLittleEndian<qint64>(reinterpret_cast<const uchar *>(out.constData()));
    return true;
}
