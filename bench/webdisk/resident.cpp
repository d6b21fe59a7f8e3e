// The online web disk's resident memory over large listings, in the whole logged-in client against
// the local farm program (its own process, so the farm's memory of writing its answers stays out):
// the folder of 100,000 entries listed four times in a row, and listed again with a second listing
// arriving while the first one is still read. For each: the client's peak resident memory (the
// kernel's high-water mark, reset just before the listings) above its resident memory then, and
// what stays above it once the listings are shown and settled. Beside it, the reference the
// listing benchmark has: QJsonDocument::fromJson of the same answer, in a fresh process, its peak
// resident memory above what that process held before.
//   bench_webdisk_resident [runs]        (default 3)
// Exits non-zero when a listing shows another number of rows than the answer holds, or a side fails.

#include "BusinessAddress.h"
#include "BusinessHandlers.h"
#include "DemoCases.h"
#include "FormSkyDrive_online.h"
#include "JsonShape.h"
#include "LocalFarmLogin.h"
#include "LoginDlg.h"
#include "MainWindow.h"
#include "SkyDriveBrowser.h"

#include "BenchFigures.h"
#include "ResidentMemory.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kListingsInARow = 4;
constexpr int kSettleMs = 1500;

using benchutil::resetPeak;
using benchutil::statusKb;

QByteArray answer()
{
    return farmdemo::hugeListing(farmdemo::kHugeFolderId, farmdemo::kHugeCount, QString::fromLatin1(farmdemo::kHugeSubJobsOrder));
}

// The reference: prints its peak above its start and the answer's bytes, in kB.
int referenceSide()
{
    const QByteArray json = answer();
    resetPeak();
    const qint64 base = statusKb("VmRSS");
    int entries = 0;
    {
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        entries = doc.array().size();
    }
    const qint64 peak = statusKb("VmHWM");
    std::printf("%lld %lld %d\n", static_cast<long long>(peak - base), 0LL, int(json.size() / 1024));
    if (entries != farmdemo::kHugeCount) {
        std::fprintf(stderr, "fromJson read %d entries of %d\n", entries, farmdemo::kHugeCount);
        return 1;
    }
    return 0;
}

// Set while the next listing is to be asked at the middle entry of a reading.
MainWindow *s_window = nullptr;
std::atomic<bool> s_holdOnce{false};

void atMiddleEntry()
{
    if (!s_holdOnce.exchange(false))
        return;
    // The next listing asked while this one is read (its request waits for the controllers'
    // thread, so its answer comes once this reading has ended).
    QMetaObject::invokeMethod(s_window, [] { s_window->findChild<FormSkyDrive_online *>(QStringLiteral("onlineSkyDrivePage"))->slotUpdate(); },
                              Qt::BlockingQueuedConnection);
}

bool listed(SkyDriveBrowser *browser)
{
    return !browser->isRefreshing() && browser->rowCount() == farmdemo::kHugeCount;
}

// Prints the peak and what stayed, in kB above the start. overlap: the folder listed, then listed
// again with a third listing asked while that second answer is read.
int clientSide(quint16 port, bool overlap)
{
    int argc = 1;
    char name[] = "bench_webdisk_resident";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    QTemporaryDir home;
    benchutil::useClientHome(home.path());
    const QString folder = home.path() + QStringLiteral("/program");
    QDir().mkpath(folder);
    QFile ini(folder + QStringLiteral("/IPAndPort.ini"));
    if (!ini.open(QIODevice::WriteOnly) || ini.write(QStringLiteral("{\"IP\":\"127.0.0.1\",\"PORT\":\"%1\"}").arg(port).toUtf8()) <= 0)
        return 1;
    ini.close();
    BusinessAddress::setAddressFolderForTests(folder);
    LoginDlg::setClientVersion(QStringLiteral("4.5.3.17"));
    int status = 1;
    {
        LoginDlg dlg;
        MainWindow *w = benchutil::loginAsDemo(dlg);
        if (w) {
            s_window = w;
            w->resize(1240, 840);
            w->show();
            auto *view = w->findChild<FormSkyDrive_online *>(QStringLiteral("onlineSkyDrivePage"));
            SkyDriveBrowser *browser = view->browser();
            const int row = benchutil::openDemoOutputHugeFolder(w);
            if (row >= 0) {
                benchutil::waitFor([] { return false; }, kSettleMs);
                resetPeak();
                const qint64 base = statusKb("VmRSS");
                bool ok = true;
                view->slotCellDoubleClicked(row, SkyDriveBrowser::ColName);
                ok = benchutil::waitFor([&] { return listed(browser); }, 120000);
                                for (int i = 1; ok && i < (overlap ? 2 : kListingsInARow); ++i) {
                    if (overlap) {
                        JsonShape::setMiddleElementHookForTests(atMiddleEntry);
                        s_holdOnce = true;
                    }
                    view->slotUpdate();
                    ok = benchutil::waitFor([&] { return !s_holdOnce && listed(browser); }, 120000);
                }
                JsonShape::setMiddleElementHookForTests(nullptr);
                benchutil::waitFor([] { return false; }, kSettleMs);
                const qint64 peak = statusKb("VmHWM");
                const qint64 after = statusKb("VmRSS");
                std::printf("%lld %lld %d\n", static_cast<long long>(peak - base), static_cast<long long>(after - base),
                            int(answer().size() / 1024));
                if (!ok)
                    std::fprintf(stderr, "the listing shows %d rows, not %d\n", browser->rowCount(), farmdemo::kHugeCount);
                status = ok ? 0 : 1;
            }
        }
        dlg.slotShutdown();
        benchutil::waitFor([] { return false; }, 500);
    }
    return status;
}

struct Side
{
    double peakKb = 0, afterKb = 0;
    int answerKb = 0;
};

bool runSide(const QString &program, const QStringList &args, std::vector<Side> *out)
{
    QProcess child;
    child.start(program, args);
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(program), qPrintable(args.join(QLatin1Char(' '))),
                     child.readAllStandardError().constData());
        return false;
    }
    Side s;
    long long peak = 0, after = 0;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lld %lld %d", &peak, &after, &s.answerKb) != 3)
        return false;
    s.peakKb = double(peak);
    s.afterKb = double(after);
    out->push_back(s);
    return true;
}

// The local farm program of this build, on ports of its own choosing.
class Farm
{
public:
    explicit Farm(const QString &data)
    {
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/farmserver");
        QStringList args{QStringLiteral("--data"), data};
        for (const char *option : {"--port", "--upload-port", "--download-port", "--webdisk-port", "--http-port"})
            args << QString::fromLatin1(option) << QStringLiteral("0");
        m_farm.start(program, args);
        QByteArray out;
        while (m_farm.waitForReadyRead(30000)) {
            out += m_farm.readAllStandardOutput();
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("business (\\d+),")).match(QString::fromUtf8(out));
            if (m.hasMatch()) {
                m_port = quint16(m.captured(1).toUInt());
                break;
            }
        }
        if (!m_port)
            std::fprintf(stderr, "the farm did not start: %s\n", m_farm.readAllStandardError().constData());
    }
    ~Farm()
    {
        m_farm.terminate();
        if (!m_farm.waitForFinished(10000))
            m_farm.kill();
        m_farm.waitForFinished(10000);
    }
    quint16 port() const { return m_port; }

private:
    QProcess m_farm;
    quint16 m_port = 0;
};

void printRow(const char *what, const std::vector<Side> &ours, const std::vector<Side> &reference)
{
    std::vector<double> peak, after, ref;
    for (const Side &s : ours) {
        peak.push_back(s.peakKb);
        after.push_back(s.afterKb);
    }
    for (const Side &s : reference)
        ref.push_back(s.peakKb);
    const double answerKb = ours.front().answerKb;
    const double p = benchutil::median(peak), a = benchutil::median(after), r = benchutil::median(ref);
    std::printf("%s, each run's peak:", what);
    for (double kb : peak)
        std::printf(" %.1f MB", kb / 1024);
    std::printf("\n");
    std::printf("%s: peak %.1f MB above the start = %.2f x the answer (ours / fromJson %.2f); %.1f MB stay = %.2f x\n", what,
                p / 1024, p / answerKb, p / r, a / 1024, a / answerKb);
}

int orchestrate(int argc, char **argv, int runs)
{
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<Side> inARow, overlapping, reference;
    bool ok = true;
    for (int r = 0; r < runs && ok; ++r) {
        ok = runSide(self, {QStringLiteral("--reference")}, &reference);
        for (bool overlap : {false, true}) {
            QTemporaryDir data;
            Farm farm(data.path());
            ok = ok && farm.port() && runSide(self, {overlap ? QStringLiteral("--overlap") : QStringLiteral("--in-a-row"), QString::number(farm.port())},
                                              overlap ? &overlapping : &inARow);
        }
    }
    if (!ok)
        return 1;
    std::printf("online web disk, resident memory of the logged-in client over listings of %d entries (answer %.1f MB), %d runs, "
                "fresh processes\n",
                farmdemo::kHugeCount, reference.front().answerKb / 1024.0, runs);
    std::vector<double> ref;
    for (const Side &s : reference)
        ref.push_back(s.peakKb);
    std::printf("    reference, fromJson of the answer: peak %.1f MB above its start = %.2f x the answer\n",
                benchutil::median(ref) / 1024, benchutil::median(ref) / reference.front().answerKb);
    printRow("    four listings in a row", inARow, reference);
    printRow("    a listing asked while the one before is read", overlapping, reference);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--reference") == 0) {
        QCoreApplication app(argc, argv);
        return referenceSide();
    }
    if (argc > 2 && (std::strcmp(argv[1], "--in-a-row") == 0 || std::strcmp(argv[1], "--overlap") == 0))
        return clientSide(quint16(std::atoi(argv[2])), std::strcmp(argv[1], "--overlap") == 0);
    return orchestrate(argc, argv, argc > 1 ? qMax(1, std::atoi(argv[1])) : 3);
}
