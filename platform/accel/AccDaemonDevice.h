#pragma once
// The device backend that talks to the fake driver daemon (tools/fakedriver), the driver on Linux.
//
// Wire: a unix socket (mode 0600, <runtime folder>/BrannicAcc.sock), one JSON header a line;
// an ioctl's input and output bytes follow their header as they are ("inBytes", "outBytes").
//   {"op":"ioctl","code":N,"inBytes":K,"out":M} <K bytes>  -> {"error":E,"bytes":B,"outBytes":L} <L bytes>
//   {"op":"ioctl",...,"overlapped":true} <K bytes>         -> {"error":997} then, when done,
//                                                             {"status":S,"bytes":B,"outBytes":L} <L bytes>
//                                                             (or at once {"error":E} for a refusal)
//   {"op":"status"}                                     -> {"running":true,...}
//   {"op":"notify","pids":[...]}                        -> {"ok":true} (process ids to report)
//   {"op":"adapters"}                                   -> {"adapters":[{"luid":N,"name":"..."},...]}
//                                                          (the adapters behind the WAN records)
// Each open handle is one connection; each overlapped request has a connection of its own, read
// by a thread that completes the request (the kernel's part); closing that connection cancels it.

#include "AccDevice.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace platform::acc {

class DaemonDevice : public DevicePort
{
public:
    // socketPath "": the default driverSocketPath(), looked up at each open.
    explicit DaemonDevice(std::string socketPath = std::string());
    ~DaemonDevice() override;

    // Whether the daemon answers its status query with running: the driver service runs.
    bool serviceRunning();
    // Asks the daemon to report these process ids (tests and demos).
    bool notifyPids(const std::vector<std::uint32_t> &pids);
    // The adapters the daemon's WAN interfaces stand for (LUID, name); false when it does not answer.
    bool adapters(std::vector<std::pair<std::uint64_t, std::string>> *out);

    static int connectTo(const std::string &path, int timeoutMs);
    static bool writeLine(int fd, const std::string &line);
    // Reads one line (without the newline) using buffer for what came after it.
    static bool readLine(int fd, std::string *buffer, std::string *line);

protected:
    bool deviceExists() override;
    std::uint32_t backendOpen(DeviceHandle handle) override;
    void backendClose(DeviceHandle handle) override;
    std::uint32_t backendControl(DeviceHandle handle, std::uint32_t code, const std::uint8_t *in, std::uint32_t inSize,
                                 std::uint8_t *out, std::uint32_t outSize, std::uint32_t *bytes) override;
    std::uint32_t backendStart(DeviceHandle handle, std::uint32_t code, const std::uint8_t *in, std::uint32_t inSize,
                               std::uint8_t *out, std::uint32_t outSize, Overlapped *overlapped) override;
    void backendCancel(DeviceHandle handle) override;

private:
    struct Async;
    struct Connection
    {
        int fd = -1;
        std::string buffer;
        std::list<std::unique_ptr<Async>> requests;
    };
    std::string path() const;
    void reap(Connection &c, bool all);

    std::string m_socketPath;
    std::mutex m_connMutex;
    std::map<DeviceHandle, std::unique_ptr<Connection>> m_connections;
};

} // namespace platform::acc
