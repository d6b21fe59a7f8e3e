// Plug-in benchmarks, one mode per run so that each is timed as a whole process:
//   bench_plugin assets N        N fake assets through the scene analysis's enumeration
//   bench_plugin assetset N      the same names through a bare std::set loop (the yardstick)
//   bench_plugin makejob FILE MB a job document of about MB megabytes, indented (input for the next two)
//   bench_plugin jobdoc FILE     read FILE and write it as the compact job text to stdout
//   bench_plugin frame MB        one frame of MB megabytes to a listener on 127.0.0.1 (the hand-off)
//   bench_plugin rawcopy MB      the same bytes over a raw loopback socket (the yardstick)
//   bench_plugin copy FROM TO    CopyFileW of a scene (Linux paths pass the path map unchanged)

#include "MaxSdkHost.h"
#include "SceneInfo.h"
#include "TrelvixNet.h"
#include "Win32Host.h"

#include "Registry.h"
#include "SettingsKey.h"

#include <json/reader.h>
#include <json/writer.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <thread>

namespace {

std::string assetName(int i)
{
    static const char *const kinds[] = {".jpg", ".ies", ".vrmap", ".vrmesh", ".wav"};
    return "d:\\assets\\folder" + std::to_string(i % 97) + "\\file" + std::to_string(i) + kinds[i % 5];
}

int assets(int n)
{
    Json::Value scene;
    scene["renderer"]["name"] = "V_Ray_Adv_3_00_08";
    scene["renderer"]["classId"].append(0x73BAB286u);
    scene["renderer"]["classId"].append(0x77F8FD0Cu);
    for (int i = 0; i < n; ++i) {
        Json::Value a;
        a["file"] = assetName(i);
        a["type"] = 1 + i % 8;
        a["found"] = i % 3 != 0;
        scene["assets"].append(a);
    }
    std::string error;
    if (!maxsdk::loadScene(scene, &error))
        return 1;
    SceneInfo info;
    info.enumerateAssets();
    std::printf("%d found, %d missing\n", int(info.foundFiles.size()), int(info.missingFiles.size()));
    return 0;
}

int assetSet(int n)
{
    // The same two passes (all assets, then the missing ones) over plain sets.
    std::set<std::wstring> found, missing;
    int counts[10] = {};
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < n; ++i) {
            const bool exists = i % 3 != 0;
            if (pass == 1 && exists)
                continue;
            const std::string name = assetName(i);
            const std::wstring wide(name.begin(), name.end());
            if (exists ? found.insert(wide).second : missing.insert(wide).second)
                ++counts[(exists ? 0 : 5) + fileCategory(wide, 1 + i % 8)];
        }
    }
    std::printf("%d found, %d missing\n", int(found.size()), int(missing.size()));
    return counts[0] < 0;
}

int makeJob(const char *file, int megabytes)
{
    Json::Value job;
    job["name"] = "benchmark";
    std::size_t size = 0;
    for (int i = 0; size < static_cast<std::size_t>(megabytes) << 20; ++i) {
        Json::Value item;
        item["path"] = "";
        item["file"] = "D:\\scenes\\textures\\渲染\\map_" + std::to_string(i) + ".jpg";
        item["size"] = i * 1000;
        item["ratio"] = i / 7.0;
        job["commitpath"]["externalfiles"].append(item);
        size += 90;
    }
    std::ofstream out(file, std::ios::binary);
    out << job.toStyledString();
    return out ? 0 : 1;
}

int jobDoc(const char *file)
{
    std::ifstream in(file, std::ios::binary);
    Json::Value job;
    Json::CharReaderBuilder reader;
    std::string error;
    if (!Json::parseFromStream(reader, in, &job, &error))
        return 1;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    const std::string text = Json::writeString(builder, job);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

// A listener on 127.0.0.1 that reads everything until the peer closes; returns its port.
int listenAndDrain(std::thread *reader, std::size_t *received)
{
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    if (::bind(server, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0 || ::listen(server, 1) != 0)
        return -1;
    ::getsockname(server, reinterpret_cast<sockaddr *>(&a), &len);
    *reader = std::thread([server, received] {
        const int peer = ::accept(server, nullptr, nullptr);
        std::vector<char> buffer(1 << 20);
        ssize_t n;
        while ((n = ::read(peer, buffer.data(), buffer.size())) > 0)
            *received += static_cast<std::size_t>(n);
        ::close(peer);
        ::close(server);
    });
    return ntohs(a.sin_port);
}

int frame(int megabytes)
{
    char dir[] = "/tmp/bench_plugin_XXXXXX";
    if (!::mkdtemp(dir))
        return 1;
    ::setenv("KORVANE_REGISTRY_DIR", dir, 1);
    ::setenv("XDG_DATA_HOME", dir, 1);
    std::thread reader;
    std::size_t received = 0;
    const int port = listenAndDrain(&reader, &received);
    platform::RegistryStore().setValue(platform::RegHive::CurrentUser, platform::kClientSettingsKey,
                                       "PluginJobPort", platform::RegValue::fromString(std::to_string(port)));
    win32::setMessageBoxHandler([](const win32::MessageBoxCall &) { return IDOK; });
    Json::Value job;
    job["name"] = std::string(static_cast<std::size_t>(megabytes) << 20, 'x');
    TrelvixNet net;
    net.sendJobToClient(job, Json::Value(Json::objectValue));
    reader.join();
    std::printf("%zu bytes received\n", received);
    std::system((std::string("rm -rf ") + dir).c_str());
    return 0;
}

int rawCopy(int megabytes)
{
    std::thread reader;
    std::size_t received = 0;
    const int port = listenAndDrain(&reader, &received);
    const std::string bytes(static_cast<std::size_t>(megabytes) << 20, 'x');
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0)
        return 1;
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(s, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return 1;
        done += static_cast<std::size_t>(n);
    }
    ::close(s);
    reader.join();
    std::printf("%zu bytes received\n", received);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const int n = argc > 2 ? std::atoi(argv[2]) : 0;
    if (mode == "assets")
        return assets(n);
    if (mode == "assetset")
        return assetSet(n);
    if (mode == "makejob" && argc > 3)
        return makeJob(argv[2], std::atoi(argv[3]));
    if (mode == "jobdoc" && argc > 2)
        return jobDoc(argv[2]);
    if (mode == "frame")
        return frame(n);
    if (mode == "rawcopy")
        return rawCopy(n);
    if (mode == "copy" && argc > 3) {
        const std::string from = argv[2], to = argv[3];
        const std::wstring wideFrom(from.begin(), from.end()), wideTo(to.begin(), to.end());
        return CopyFileW(wideFrom.c_str(), wideTo.c_str(), FALSE) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: bench_plugin assets|assetset N | makejob FILE MB | jobdoc FILE | frame MB | rawcopy MB | copy FROM TO\n");
    return 2;
}
