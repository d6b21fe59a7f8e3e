#pragma once
// The device port: what the accelerator does with its driver's device as Windows offers it
// (CreateFileW, DeviceIoControl, CancelIo, CloseHandle), with the I/O manager's part done here
// once for every backend: the handle table, the access bits of each control code
// ((code >> 14) & 3) checked against the handle's access, and the overlapped bookkeeping
// (Internal STATUS_PENDING while a request runs, then its status and byte count, and the
// completion event set). Share modes are not enforced.
//
// Backends: the in-process scripted FakeDriver (AccFakeDriver.h) and the client of the fake
// driver daemon (AccDaemonDevice.h), which is the driver on Linux.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace platform::acc {

class Event;

using DeviceHandle = std::uint64_t; // 0: no handle

struct Overlapped
{
    std::atomic<std::uint32_t> Internal{0};     // status word; STATUS_PENDING while running
    std::atomic<std::uint64_t> InternalHigh{0}; // byte count of the completed request
    std::uint32_t Offset = 0;
    std::uint32_t OffsetHigh = 0;
    Event *hEvent = nullptr; // set when the request completes
};

// The one device the driver exposes.
extern const char kDevicePath[]; // "\\.\BrannicAcc"

class DevicePort
{
public:
    virtual ~DevicePort() = default;

    // access: FILE_READ_ACCESS_ | FILE_WRITE_ACCESS_. Answers 0 or a Win32 error (2 without a device).
    std::uint32_t createFile(const std::string &path, std::uint32_t access, bool overlapped, DeviceHandle *handle);
    // Answers 0 (done; *bytes set), ERROR_IO_PENDING (overlapped, running or done in the background),
    // ERROR_MORE_DATA (*bytes set), or another Win32 error.
    std::uint32_t deviceIoControl(DeviceHandle handle, std::uint32_t code, const void *in, std::uint32_t inSize,
                                  void *out, std::uint32_t outSize, std::uint32_t *bytes, Overlapped *overlapped);
    // Completes every overlapped request of the handle that is still running, as cancelled.
    void cancelIo(DeviceHandle handle);
    void closeHandle(DeviceHandle handle);

    std::size_t openHandles() const;

protected:
    virtual bool deviceExists() = 0;
    virtual std::uint32_t backendOpen(DeviceHandle) { return 0; }
    virtual void backendClose(DeviceHandle) {}
    virtual std::uint32_t backendControl(DeviceHandle handle, std::uint32_t code, const std::uint8_t *in,
                                         std::uint32_t inSize, std::uint8_t *out, std::uint32_t outSize,
                                         std::uint32_t *bytes) = 0;
    // An overlapped request: answer ERROR_IO_PENDING and call complete() later (from any thread),
    // or answer the final error at once (0 after calling complete()).
    virtual std::uint32_t backendStart(DeviceHandle handle, std::uint32_t code, const std::uint8_t *in,
                                       std::uint32_t inSize, std::uint8_t *out, std::uint32_t outSize,
                                       Overlapped *overlapped) = 0;
    virtual void backendCancel(DeviceHandle handle) = 0;

    static void complete(Overlapped *overlapped, std::uint32_t status, std::uint64_t bytes);

private:
    struct Handle
    {
        std::uint32_t access = 0;
        bool overlapped = false;
    };
    mutable std::mutex m_mutex;
    std::map<DeviceHandle, Handle> m_handles;
    DeviceHandle m_next = 1;
};

// The port every accelerator part uses: the daemon client unless a test installed another.
DevicePort &devicePort();
void setDevicePort(DevicePort *port);

// Names of the control codes, for records and logs ("SetLevels"); "" for an unknown code.
const char *controlCodeName(std::uint32_t code);

} // namespace platform::acc
