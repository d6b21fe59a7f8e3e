#pragma once
// The scripted stand-in for the traffic driver: it answers the eleven control codes as the
// driver would, from a script (level count, write-access grant, flag and option words, WAN
// records, process ids to report), and records every call's input.
//
// FakeDriverLogic is the driver side alone; the fake driver daemon (tools/fakedriver) serves it
// over its socket. FakeDriver is the in-process device backend the tests use.

#include "AccDevice.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <chrono>
#include <string>
#include <vector>

namespace platform::acc {

struct FakeDriverScript
{
    enum class Grant { Yes, No, Never, WrongSize };

    std::uint32_t levelCount = 5; // 0 to 9: bytes the level query answers
    Grant grant = Grant::Yes;
    std::uint32_t flags = 0;
    std::uint32_t options = 0;
    std::vector<std::vector<std::uint8_t>> wanRecords; // 64 bytes each
    // The adapters the WAN records stand for, by LUID: the names the interfaces are shown with.
    std::vector<std::pair<std::uint64_t, std::string>> adapters;
    // Received bytes per second of the first record (the k-th moves k times as much, sends a
    // quarter of it): the counters follow the daemon's clock. 0: the counters stand still.
    std::uint32_t wanBytesPerSecond = 0;
    bool pidsSupported = true;
    std::map<std::uint32_t, std::uint32_t> failures; // control code -> the error it answers
};

struct FakeDriverCall
{
    std::uint32_t code = 0;
    std::vector<std::uint8_t> input;
    std::uint32_t outSize = 0;
};

class FakeDriverLogic
{
public:
    using Completion = std::function<void(std::uint32_t status, const std::vector<std::uint8_t> &output)>;

    FakeDriverScript script;
    std::vector<FakeDriverCall> calls;
    std::vector<std::uint8_t> levels;          // last SetLevels input
    std::vector<std::uint8_t> processBlock;    // last process classification block
    std::vector<std::uint8_t> contentBlock;    // last content-type classification block
    std::uint64_t teamingLuid = 0;

    // A call that completes at once.
    std::uint32_t control(std::uint32_t code, const std::uint8_t *in, std::uint32_t inSize, std::uint8_t *out,
                          std::uint32_t outSize, std::uint32_t *bytes);
    // An overlapped call: ERROR_IO_PENDING (done is called now or later), or a final error.
    std::uint32_t start(std::uint64_t request, std::uint32_t code, const std::uint8_t *in, std::uint32_t inSize,
                        std::uint32_t outSize, Completion done);
    void cancel(std::uint64_t request);
    // Process ids to report: completes the armed notification, or waits for the next one.
    void reportPids(const std::vector<std::uint32_t> &pids);

    bool pidsArmed() const;
    bool grantPending() const;
    void clearCalls() { calls.clear(); }

private:
    struct Pending
    {
        std::uint32_t code;
        std::uint32_t outSize;
        Completion done;
    };
    void record(std::uint32_t code, const std::uint8_t *in, std::uint32_t inSize, std::uint32_t outSize);
    void deliverPids();

    std::map<std::uint64_t, Pending> m_pending;
    std::deque<std::uint32_t> m_queuedPids;
    std::chrono::steady_clock::time_point m_born = std::chrono::steady_clock::now();
};

class FakeDriver : public DevicePort
{
public:
    FakeDriverLogic logic;
    bool present = true; // false: the device is absent (open answers 2)

    FakeDriverScript &script() { return logic.script; }
    const std::vector<FakeDriverCall> &calls() const { return logic.calls; }

protected:
    bool deviceExists() override { return present; }
    std::uint32_t backendControl(DeviceHandle handle, std::uint32_t code, const std::uint8_t *in, std::uint32_t inSize,
                                 std::uint8_t *out, std::uint32_t outSize, std::uint32_t *bytes) override;
    std::uint32_t backendStart(DeviceHandle handle, std::uint32_t code, const std::uint8_t *in, std::uint32_t inSize,
                               std::uint8_t *out, std::uint32_t outSize, Overlapped *overlapped) override;
    void backendCancel(DeviceHandle handle) override;

private:
    std::multimap<DeviceHandle, std::uint64_t> m_requests;
    std::uint64_t m_nextRequest = 1;
};

} // namespace platform::acc
