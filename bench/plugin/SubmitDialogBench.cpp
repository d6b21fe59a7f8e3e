// The submit dialog against a price server that never answers, beside the same dialog against
// one that answers at once (the reference), in one run:
//   bench_submitdialog [--runs N]   (default 10 runs of each)
// Each run loads the 2016 plug-in file into the host, opens the dialog, moves a camera, analyses
// again and submits (the client is started, a timer), pumping in between. Per run: how long the
// host's thread was held at the longest by one act or one pumped message, and the time from the
// opening to the price line showing a price (answering) or "querying" (hanging). Figures in ms.

#include "MaxHost.h"
#include "PriceServer.h"
#include "TempEnv.h"
#include "Win32Host.h"

#include "BenchFigures.h"

#include <json/reader.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const std::string kPlugin = std::string(TRELVIX_PLUGIN_DIR) + "/2016/plugins/Trelvix2016.gup";

Json::Value parse(const char *text)
{
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string why;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    r->parse(text, text + std::strlen(text), &v, &why);
    return v;
}

Json::Value scene(quint16 pricePort)
{
    Json::Value s;
    s["file"]["path"] = "D:\\work\\box.max";
    s["file"]["size"] = 1048576;
    s["renderer"]["name"] = "V_Ray_Adv_3_00_08";
    s["renderer"]["classId"].append(0x73BAB286u);
    s["renderer"]["classId"].append(0x77F8FD0Cu);
    Json::Value &p = s["properties"];
    p["gi_on"] = true;
    p["gi_primary_type"] = 0;
    p["gi_secondary_type"] = 3;
    p["output_on"] = false;
    s["render"]["timeType"] = 2;
    s["render"]["start"] = 0;
    s["render"]["end"] = 100;
    s["render"]["nth"] = 5;
    s["render"]["saveFile"] = true;
    s["render"]["outputFile"] = "D:\\out\\box.jpg";
    for (const char *c : {"Camera01", "Camera02"})
        s["cameras"].append(c);
    s["activeView"]["camera"] = "Camera01";
    s["processes"].append("3dsmax.exe");
    s["disk"]["free"] = Json::UInt64(100) << 30;
    Json::Value &settings = s["registry"]["HKCU\\Software\\Halvorn\\ZUDuvizi\\Settings"];
    settings["Language"] = "zh-cn";
    settings["PriceServer"] = "127.0.0.1:" + std::to_string(pricePort);
    settings["PluginJobPort"] = "1"; // nobody takes the job: the hand-off fails at once
    return s;
}

struct Run
{
    double longestHeldMs = 0;
    double openToPriceMs = 0;
    bool priceShown = false;   // the dialog came to the text it must show
};

QString priceText()
{
    return QString::fromStdString(win32::readControl(win32::newestDialog(13), 43)["text"].asString());
}

Run oneRun(bool hang)
{
    TempEnv env;
    QDir().mkpath(env.dataHome() + QStringLiteral("/halvorn/PX"));
    QThread thread;
    auto *price = new PriceServer;
    price->moveToThread(&thread);
    thread.start();
    quint16 port = 0;
    QMetaObject::invokeMethod(price, [&] {
        price->listenLocal(0);
        port = price->serverPort();
        if (hang)
            price->setMode(PriceServer::Mode::Hang);
    }, Qt::BlockingQueuedConnection);

    Run run;
    {
        MaxHost host;
        host.setTimeScale(0);
        win32::setStarter([](const win32::StartRequest &) { return true; });
        std::string error;
        if (!host.loadScene(scene(port), &error) || !host.loadPlugin(kPlugin, &error)) {
            std::fprintf(stderr, "cannot load the plug-in: %s\n", error.c_str());
            std::exit(1);
        }
        QElapsedTimer clock;
        clock.start();
        host.runScript(parse(R"([{"action": 103}])"), &error);
        const QString wanted = hang ? QStringLiteral("连接通讯中...") : QStringLiteral("费用(渲染币)：10.50  (原价:21.00)");
        while (priceText() != wanted && clock.elapsed() < 10000)
            host.runScript(parse(R"([{"pump": 1, "timeoutMs": 20}])"), &error);
        run.openToPriceMs = double(clock.nsecsElapsed()) / 1e6;
        run.priceShown = priceText() == wanted;
        host.runScript(parse(R"([{"select": ["Camera02"], "control": 20}, {"click": 22}, {"pump": 0, "timeoutMs": 20},
                                 {"click": 26}, {"click": 14}, {"pump": 1, "timeoutMs": 500}])"), &error);
        for (const Json::Value &e : host.transcript()) {
            const std::string kind = e["kind"].asString();
            if (kind == "held")
                run.longestHeldMs = std::max(run.longestHeldMs, e["ms"].asDouble());
            else if (kind == "pump")
                run.longestHeldMs = std::max(run.longestHeldMs, e["longestMs"].asDouble());
        }
        win32::setStarter(nullptr);
    }
    QMetaObject::invokeMethod(price, [price] { delete price; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    return run;
}

using benchutil::median;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 10;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    std::printf("%-26s %8s %14s %14s %16s\n", "price server", "runs", "held med (ms)", "held max (ms)", "open->price (ms)");
    int wrong = 0;
    for (const bool hang : {false, true}) {
        std::vector<double> held, toPrice;
        for (int r = 0; r < runs; ++r) {
            const Run run = oneRun(hang);
            wrong += run.priceShown ? 0 : 1;
            held.push_back(run.longestHeldMs);
            toPrice.push_back(run.openToPriceMs);
        }
        std::printf("%-26s %8d %14.2f %14.2f %16.2f\n", hang ? "hangs (querying shown)" : "answers at once (ref.)", runs,
                    median(held), *std::max_element(held.begin(), held.end()), median(toPrice));
    }
    if (wrong > 0) {
        std::printf("WRONG: %d run(s) never showed the price or the querying text\n", wrong);
        return 1;
    }
    return 0;
}
