#pragma once
// What the tests of the main window's share of the order road have in common: the window's
// partners (a store, the builders and dispatchers), the requests it hands on, the log lines it
// writes, and a fixture that gives each test its own registry, data folder and store.

#include "CommonFunc.h"
#include "CtrlAlipay.h"
#include "CtrlMainWindow.h"
#include "DataBase.h"
#include "Dialog.h"
#include "FarmHttpServer.h"
#include "FileDownloadTable.h"
#include "FormAlipay.h"
#include "FormChangeDownloadPath_LessDiskFreeSpace.h"
#include "FormMySettings.h"
#include "FormTaskArrangement.h"
#include "HttpSender.h"
#include "LogCapture.h"
#include "MainWindow.h"
#include "MainWindowPartners.h"
#include "ModalAnswer.h"
#include "OrderTable.h"
#include "PackageHead.h"
#include "QtRegistry.h"
#include "RecvProcess.h"
#include "RecvProcess_FileDownload.h"
#include "RecvProcess_FileUpload.h"
#include "RecvProcess_WebDisk.h"
#include "RendingOrderTable.h"
#include "ResultFolder.h"
#include "Screenshots.h"
#include "SendProcess.h"
#include "SendProcess_FileDownload.h"
#include "SendProcess_FileUpload.h"
#include "SendProcess_WebDisk.h"
#include "TablesProcess.h"
#include "TcpServer.h"
#include "TempEnv.h"
#include "WinPath.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QTextBrowser>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>

namespace roadrig {

namespace detail {
// Made by the first installLog() and never dropped: a thread may log until the program ends.
inline LogCapture *log = nullptr;
} // namespace detail

// Every message from here on (initTestCase), whatever thread writes it, kept whole. The test's own
// output gets a long one cut: a large job's log line (100 MB) would cost the test's logger most of
// the run to format; its start is what a reader of the output needs.
inline void installLog()
{
    constexpr int kEchoed = 4096;
    if (!detail::log)
        detail::log = new LogCapture(LogCapture::PassOn::All, {}, kEchoed);
}

inline void clearLog()
{
    if (detail::log)
        detail::log->clear();
}

// The lines that reach the daily log file.
inline QStringList logFileLines()
{
    const QStringList logged = detail::log ? detail::log->lines() : QStringList();
    QStringList lines;
    const QString marker = QLatin1Char('"') + CommonFunc::logMarker();
    for (const QString &l : logged) {
        if (l.startsWith(marker))
            lines << l.mid(marker.size(), l.size() - marker.size() - 1);
    }
    return lines;
}

using Partners = MainWindowPartners;

inline void startWork(MainWindow &w, Partners &p, int userType = 1, bool partner = false, const QString &token = QString())
{
    w.setPartnerToken(token);
    w.setSendProcess(&p.send, &p.sendUp, &p.sendDown, &p.sendDisk);
    w.setRecvProcess(&p.recv, &p.recvUp, &p.recvDown, &p.recvDisk);
    w.setThreadForCreateCtrl(nullptr);
    w.setTablesProcess(&p.tables);
    w.setUserName(QStringLiteral("demo"));
    w.setPassword(QString::fromLatin1(QCryptographicHash::hash("demo123", QCryptographicHash::Md5).toHex()));
    MainWindow::Periods periods;
    periods.accountMs = 3600000;   // the tests tick by hand
    periods.announcementMs = 3600000;
    w.setPeriods(periods);
    w.setPluginPort(0);
    w.initView(nullptr, QStringLiteral("10001"), userType, 7, partner);
}

// The requests a builder handed to the business link: (module, command, body).
struct Sent
{
    int module;
    int cmd;
    QByteArray body;
};

// Both ways a builder hands a request on: as one frame, or (a large body) as header and body.
struct SentSpy
{
    explicit SentSpy(SendProcess *send)
        : frames(send, &SendProcess::signalSendData)
        , parts(send, &SendProcess::signalSendRequest)
    {
    }
    QSignalSpy frames;
    QSignalSpy parts;
};

inline QList<Sent> sentRequests(const SentSpy &spy)
{
    QList<Sent> out;
    auto add = [&out](const QByteArray &frame) {
        ParsedRequestHead_c head;
        if (head.fromByteArray(frame))
            out.append({head.nModule, head.nCmd, frame.mid(ParsedRequestHead_c::kSize)});
    };
    for (const QList<QVariant> &args : spy.frames)
        add(args.at(0).toByteArray());
    for (const QList<QVariant> &args : spy.parts)
        add(args.at(0).toByteArray() + args.at(1).toByteArray());
    return out;
}

inline int countOf(const QList<Sent> &sent, int module, int cmd)
{
    int n = 0;
    for (const Sent &s : sent)
        n += s.module == module && s.cmd == cmd ? 1 : 0;
    return n;
}

inline QList<QByteArray> bodiesOf(const QList<Sent> &sent, int module, int cmd)
{
    QList<QByteArray> out;
    for (const Sent &s : sent) {
        if (s.module == module && s.cmd == cmd)
            out << s.body;
    }
    return out;
}

inline QByteArray pluginFrame(const QByteArray &job)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToLittleEndian<qint32>(job.size(), frame.data());
    return frame + job;
}

inline void setSetting(const char *name, const QString &value)
{
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QLatin1String(name), value);
}

inline QStringList recorded(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline void touch(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
}


// Each test's own registry, data folder, store and URL recorder (init and cleanup call these).
class RoadFixture
{
protected:
    void setUp()
    {
        m_env = new TempEnv;
        qputenv("KORVANE_URL_RECORDER", recorderFile().toLocal8Bit());
        clearLog();
    }
    void tearDown()
    {
        qunsetenv("KORVANE_URL_RECORDER");
        delete m_partners;
        m_partners = nullptr;
        delete m_env;
        m_env = nullptr;
    }
    Partners &partners()
    {
        if (!m_partners)
            m_partners = new Partners(m_env->root() + QStringLiteral("/qd4_2.db"));
        return *m_partners;
    }
    QString recorderFile() const { return m_env->root() + QStringLiteral("/opened.txt"); }

    TempEnv *m_env = nullptr;
    Partners *m_partners = nullptr;
};

} // namespace roadrig
