/*
 * Does the checks and bookkeeping that do not depend on the backend, then hands the work to the
 * virtual backend calls. createFile enters an id with its access bits and overlapped flag in
 * m_handles; deviceIoControl looks the id up, compares the access bits and takes either the direct
 * or the overlapped route, and a backend ends an overlapped request through complete(). The table
 * is shared under m_mutex, which is released before a backend call is made.
 */
#include "AccDevice.h"

#include "AccDaemonDevice.h"
#include "AccEvent.h"
#include "AccWinCodes.h"

#include <memory>

namespace platform::acc {

const char kDevicePath[] = "\\\\.\\BrannicAcc";

namespace {

// Folds ASCII letters only.
bool samePathIgnoringCase(const std::string &a, const char *b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    // Both strings must end together, so a mere prefix of the device path does not match.
    return i == a.size() && !b[i];
}

DevicePort *g_devicePort = nullptr;

} // namespace

std::uint32_t DevicePort::createFile(const std::string &path, std::uint32_t access, bool overlapped,
                                     DeviceHandle *handle)
{
    *handle = 0;
    if (!samePathIgnoringCase(path, kDevicePath) || !deviceExists())
        return wincode::ERROR_FILE_NOT_FOUND_;
    DeviceHandle id;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Ids count up from 1, so 0 stays free to mean no handle.
        id = m_next++;
        m_handles[id] = Handle{access & 3u, overlapped};
    }
    // A refused open takes its table entry back, and the caller's handle stays 0.
    if (const std::uint32_t error = backendOpen(id)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handles.erase(id);
        return error;
    }
    *handle = id;
    return 0;
}

std::uint32_t DevicePort::deviceIoControl(DeviceHandle handle, std::uint32_t code, const void *in,
                                          std::uint32_t inSize, void *out, std::uint32_t outSize,
                                          std::uint32_t *bytes, Overlapped *overlapped)
{
    Handle h;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_handles.find(handle);
        if (it == m_handles.end())
            return wincode::ERROR_INVALID_HANDLE_;
        h = it->second;
    }
    if (bytes)
        *bytes = 0;
    // Bits 14 and 15 hold the access a code needs: 0x8880A004 gives 2, so a handle opened with 1
    // is denied, as 2 & ~1 is not 0.
    const std::uint32_t needed = (code >> 14) & 3u;
    if ((needed & ~h.access) != 0)
        return wincode::ERROR_ACCESS_DENIED_;
    const auto *input = static_cast<const std::uint8_t *>(in);
    auto *output = static_cast<std::uint8_t *>(out);
    if (!h.overlapped) {
        std::uint32_t count = 0;
        const std::uint32_t error = backendControl(handle, code, input, inSize, output, outSize, &count);
        // The count is passed on with an error too, because ERROR_MORE_DATA comes with one.
        if (bytes)
            *bytes = count;
        return error;
    }
    if (!overlapped)
        return wincode::ERROR_INVALID_PARAMETER_;
    // Must come before backendStart: the request may complete inside that call or on another
    // thread, and a later store would overwrite its final status.
    overlapped->Internal = wincode::STATUS_PENDING_;
    overlapped->InternalHigh = 0;
    const std::uint32_t error = backendStart(handle, code, input, inSize, output, outSize, overlapped);
    // A refused request gets no complete(), so the pending mark is replaced here.
    if (error != 0 && error != wincode::ERROR_IO_PENDING_)
        overlapped->Internal = 0xC0000001u; // STATUS_UNSUCCESSFUL
    if (error == 0 && bytes)
        *bytes = std::uint32_t(overlapped->InternalHigh.load());
    return error;
}

void DevicePort::cancelIo(DeviceHandle handle)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_handles.count(handle))
            return;
    }
    backendCancel(handle);
}

void DevicePort::closeHandle(DeviceHandle handle)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_handles.count(handle))
            return;
    }
    // Running requests are ended while the backend still has the handle; the table entry goes
    // last.
    backendCancel(handle);
    backendClose(handle);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handles.erase(handle);
}

std::size_t DevicePort::openHandles() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handles.size();
}

void DevicePort::complete(Overlapped *overlapped, std::uint32_t status, std::uint64_t bytes)
{
    // The count is stored before the status and the event is set last, so whoever sees the request
    // finished finds both values in place.
    overlapped->InternalHigh = bytes;
    overlapped->Internal = status;
    if (overlapped->hEvent)
        overlapped->hEvent->set();
}

DevicePort &devicePort()
{
    if (!g_devicePort) {
        static DaemonDevice daemon;
        g_devicePort = &daemon;
    }
    return *g_devicePort;
}

void setDevicePort(DevicePort *port)
{
    // The pointer is not owned; null makes the next devicePort() call go back to the daemon
    // client.
    g_devicePort = port;
}

const char *controlCodeName(std::uint32_t code)
{
    struct Row
    {
        std::uint32_t code;
        const char *name;
    };
    static const Row rows[] = {
        {0x88806004u, "GetFlags"},      {0x8880A004u, "SetFlags"},
        {0x8880603Cu, "GetLevels"},     {0x8880A03Cu, "SetLevels"},
        {0x8880A044u, "ConfigProfiles"}, {0x8880605Cu, "GetWanIfStats"},
        {0x88806060u, "AcquireWriteAccess"}, {0x88806064u, "GetPids"},
        {0x88806068u, "GetOptions"},    {0x8880A068u, "SetOptions"},
        {0x8880A074u, "SetTeamingInterface"},
    };
    for (const Row &row : rows)
        if (row.code == code)
            return row.name;
    return "";
}

} // namespace platform::acc
