// Driver control.
//
// Write access:   none --Init/AcquireWriteAccess--> requested --answer--> granted | refused
//                 (held while the private overlapped handle is open; Uninit releases it)
// Notification:   idle --GetPids--> pending --driver reports--> completed (event set)
//                      ^                |                           |
//                      +---CancelPids---+<------- GetPids ----------+
// Every other request: open, control code(s), close.

#include "CEngine.h"

#include "AccClock.h"
#include "AccEvent.h"
#include "AccSystem.h"
#include "CMeta.h"
#include "CQzvException.h"
#include "Registry.h"
#include "WinPath.h"

#include <QDebug>
#include <QFile>

#include <cstring>

using platform::acc::Overlapped;

namespace {

// The state behind the static functions, one per process: the handle that holds the write grant
// and the two overlapped requests made on it. Both requests signal the same event, so it is reset
// before each use.
struct PrivateState
{
    CEngine engine; // overlapped, read access: holds the grant
    bool writeAccess = false;
    std::unique_ptr<platform::acc::Event> event;
    // Set once a request was issued and left set when the driver answers; only a new GetPids,
    // CancelPids or Uninit clears it. Whether the answer has come is read from pids.Internal.
    bool pidsPending = false;
    Overlapped pids;
    // The grant's output and OVERLAPPED outlive a grant that never answers.
    std::uint8_t grantOut[4] = {};
    Overlapped grant;
};

PrivateState &priv()
{
    static PrivateState state;
    return state;
}

// Stays 0 until Init has asked the driver; the block builders and SetLevels depend on it.
std::uint8_t g_levelCount = 0;
std::uint32_t g_idleFlags = 16;
bool g_guidToLuid = false;

// Writes the low byte first whatever the host's byte order or the alignment of p: 0x20000064
// becomes 64 00 00 20.
void putU32(std::uint8_t *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

std::uint32_t getU32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

bool traceOn(std::uint32_t level)
{
    const platform::acc::TraceState t = platform::acc::traceState();
    return t.enabled && t.level >= level && (t.flags & 1u);
}

// The driver's own flag setting: HKLM ...\Services\QZVACC\Parameters, value Flags, REG_DWORD.
bool driverFlagSettingPresent()
{
    // Only the presence of a value readable as a DWORD counts; the number itself is not used.
    platform::RegistryStore store;
    platform::RegValue value;
    std::uint32_t word = 0;
    return store.queryValue(platform::RegHive::LocalMachine, "SYSTEM\\CurrentControlSet\\Services\\QZVACC\\Parameters",
                            "Flags", &value) == platform::RegResult::Ok &&
           value.toDword(&word);
}

// The Windows system folder (SystemRoot under HKLM ...\Windows NT\CurrentVersion, default
// C:\Windows, plus \System32) as a host path.
QString systemDirectory()
{
    platform::RegistryStore store;
    platform::RegValue value;
    std::string root = "C:\\Windows";
    if (store.queryValue(platform::RegHive::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                         "SystemRoot", &value) == platform::RegResult::Ok &&
        value.isString() && !value.toString().empty())
        root = value.toString();
    return QString::fromStdString(platform::windowsToHostPath(root + "\\System32"));
}

} // namespace

CEngine::~CEngine()
{
    Close();
}

void CEngine::Open(std::uint32_t flags, bool overlapped)
{
    // The old handle goes first, so after a failed Open the object is closed rather than still
    // bound to the earlier handle.
    Close();
    // Write access is refused here, before the device is touched, until AcquireWriteAccess has
    // obtained the grant.
    if ((flags & OPEN_WRITE) && !priv().writeAccess)
        QZV_THROW(wincode::E_ACCESSDENIED_, "CEngine::Open");
    std::uint32_t access = 0;
    if (flags & OPEN_READ)
        access |= wincode::FILE_READ_ACCESS_;
    if (flags & OPEN_WRITE)
        access |= wincode::FILE_WRITE_ACCESS_;
    platform::acc::DeviceHandle handle = 0;
    const std::uint32_t error = platform::acc::devicePort().createFile(platform::acc::kDevicePath, access, overlapped, &handle);
    if (error)
        QZV_THROW_WIN32(error, "CEngine::Open");
    m_device = handle;
    m_overlapped = overlapped;
}

void CEngine::CancelIo()
{
    if (m_device)
        platform::acc::devicePort().cancelIo(m_device);
}

void CEngine::Close()
{
    if (m_device) {
        platform::acc::devicePort().closeHandle(m_device);
        m_device = 0;
    }
}

// Returns true when the request is done or, on an overlapped handle, under way, and false when the
// driver has more data than fits. Every other error raises.
bool CEngine::IoControlRaw(std::uint32_t code, const void *in, std::uint32_t inSize, void *out,
                           std::uint32_t *outSize, Overlapped *overlapped)
{
    std::uint32_t bytes = 0;
    const std::uint32_t error = platform::acc::devicePort().deviceIoControl(
        m_device, code, in, inSize, out, outSize ? *outSize : 0, &bytes, m_overlapped ? overlapped : nullptr);
    if (error == 0 || (error == wincode::ERROR_IO_PENDING_ && m_overlapped)) {
        // For a request still pending this count is not the final one; that arrives in
        // InternalHigh of the overlapped structure.
        if (outSize)
            *outSize = bytes;
        return true;
    }
    if (error == wincode::ERROR_MORE_DATA_) {
        if (outSize)
            *outSize = bytes;
        return false;
    }
    QZV_THROW_WIN32(error, "CEngine::IoControlRaw");
}

bool CEngine::IoControl(std::uint32_t code, const void *in, std::uint32_t inSize, void *out, std::uint32_t *outSize,
                        Overlapped *overlapped)
{
    if (m_overlapped) {
        if (!overlapped)
            QZV_THROW(wincode::E_INVALIDARG_, "CEngine::IoControl");
        // The structures are reused, and a status left from the last request would look like the
        // answer to this one. hEvent is left alone, as the caller has set it.
        overlapped->Internal = 0;
        overlapped->InternalHigh = 0;
        overlapped->Offset = 0;
        overlapped->OffsetHigh = 0;
    }
    return IoControlRaw(code, in, inSize, out, outSize, overlapped);
}

std::uint32_t CEngine::Get(std::uint32_t code)
{
    if (m_overlapped)
        QZV_THROW(wincode::E_INVALIDARG_, "CEngine::IoControl");
    // Starts at zero, so bytes a short answer leaves out read as 0.
    std::uint8_t out[4] = {};
    std::uint32_t size = 4;
    if (!IoControlRaw(code, nullptr, 0, out, &size, nullptr))
        QZV_THROW(wincode::HR_MORE_DATA, "CEngine::Get");
    return getU32(out);
}

void CEngine::Set(std::uint32_t code, std::uint32_t value)
{
    if (m_overlapped)
        QZV_THROW(wincode::E_INVALIDARG_, "CEngine::IoControl");
    std::uint8_t in[4];
    putU32(in, value);
    IoControlRaw(code, in, 4, nullptr, nullptr, nullptr);
}

// The argument's type picks the overload and with it the size sent: a 64-bit value goes out as
// eight bytes, low half first.
void CEngine::Set(std::uint32_t code, std::uint64_t value)
{
    if (m_overlapped)
        QZV_THROW(wincode::E_INVALIDARG_, "CEngine::IoControl");
    std::uint8_t in[8];
    putU32(in, std::uint32_t(value));
    putU32(in + 4, std::uint32_t(value >> 32));
    IoControlRaw(code, in, 8, nullptr, nullptr, nullptr);
}

void CEngine::SetLevels(const std::uint8_t *values, std::uint32_t count)
{
    if (m_overlapped)
        QZV_THROW(wincode::E_INVALIDARG_, "CEngine::IoControl");
    // The record has exactly one byte per driver level. Of five values given, two are sent with
    // two levels; with eight levels the last three stay 0.
    std::vector<std::uint8_t> record(g_levelCount, 0);
    for (std::uint32_t i = 0; i < count && i < g_levelCount; ++i)
        record[i] = values[i];
    IoControlRaw(IOCTL_SET_LEVELS, record.data(), std::uint32_t(record.size()), nullptr, nullptr, nullptr);
}

std::uint8_t CEngine::MapLevel(std::uint8_t priority, std::uint8_t levelCount)
{
    // Moves 2 and 3 up by one where the driver has that level. With five levels they become 3 and
    // 4; with four, 2 becomes 3 and 3 stays, so both share a level; with three or fewer nothing
    // changes.
    if ((priority == 2 || priority == 3) && priority + 1 < levelCount)
        return std::uint8_t(priority + 1);
    return priority;
}

std::uint32_t CEngine::ScaleBandwidth(std::uint32_t kbit)
{
    // In 64 bits: 32-bit arithmetic wraps from 4,194,304 on.
    const std::uint64_t scaled = std::uint64_t(kbit) * 1024 / 100;
    // The division rounds down: 1000 gives 10240 and 1 gives 10. From 419,430,400 on the result no
    // longer fits and is held at the largest 32-bit value.
    return scaled > 0xFFFFFFFFull ? 0xFFFFFFFFu : std::uint32_t(scaled);
}

// Lays out a length word, n class records of 108 bytes, and a view of 72 bytes followed by one id
// per class. Two entries make 4 + 216 + 72 + 8 = 300 bytes. The block starts zeroed, so only
// fields that differ from 0 are written.
std::vector<std::uint8_t> CEngine::BuildProcessBlock(const CLSF_ENTRY *entries, std::uint32_t n,
                                                     std::uint32_t flagWord, std::uint8_t levelCount)
{
    if (n == 0 || !entries)
        return std::vector<std::uint8_t>(4, 0);
    std::vector<std::uint8_t> block(std::size_t(112) * n + 76, 0);
    std::uint8_t *p = block.data();
    // The length leaves out its own four bytes: 296 for two entries. SendBlock adds them again.
    putU32(p, 112 * n + 72);
    // Two bits of the engine's flag word pass into each enabled class; the bits of 6 are set in
    // any case.
    const std::uint32_t base = (flagWord & 0x2008u) | 6u;
    for (std::uint32_t i = 0; i < n; ++i) {
        const CLSF_ENTRY &e = entries[i];
        std::uint8_t *c = p + 4 + std::size_t(108) * i;
        // The ids run from 100 upwards in entry order, and the view at the end repeats them, so
        // both places must use the same formula.
        putU32(c, 0x20000000u | (100 + i));
        std::snprintf(reinterpret_cast<char *>(c + 4), 32, "PID-%u", unsigned(e.pid));
        // A disabled entry keeps its record and id and only gets a flag word of 0. The 0x100 bit
        // goes with a DSCP value other than 0.
        putU32(c + 36, e.enabled ? (base | (e.dscp ? 0x100u : 0u)) : 0u);
        c[44] = e.dscp;
        c[48] = c[49] = MapLevel(e.priority, levelCount);
        putU32(c + 68, ScaleBandwidth(e.outBw));
        putU32(c + 72, ScaleBandwidth(e.inBw));
        putU32(c + 92, 1);
        c[96] = 1;
        putU32(c + 100, e.pid);
        putU32(c + 104, e.pid);
    }
    std::uint8_t *v = p + 4 + std::size_t(108) * n;
    putU32(v, 0x600003E8u);
    // Copies the seven letters without a terminator; the zeroed block supplies it.
    std::memcpy(v + 4, "PIDVIEW", 7);
    v[47] = 1;
    v[52] = 1;
    v[53] = 1;
    putU32(v + 68, n);
    for (std::uint32_t i = 0; i < n; ++i)
        putU32(v + 72 + 4 * i, 0x20000000u | (100 + i));
    return block;
}

// Lays out a length word, the count and one record of eight bytes per type. The 0x20000000 bit in
// the first word sets this block apart from a process block: three entries make 32 bytes and the
// word 0x2000001C. Without entries only the marker word is left.
std::vector<std::uint8_t> CEngine::BuildContentTypeBlock(const CLSF_CONTENT_TYPE_ENTRY *entries, std::uint32_t n,
                                                         std::uint8_t levelCount)
{
    if (n == 0 || !entries) {
        std::vector<std::uint8_t> empty(4, 0);
        putU32(empty.data(), 0x20000000u);
        return empty;
    }
    std::vector<std::uint8_t> block(std::size_t(8) * n + 8, 0);
    putU32(block.data(), 0x20000000u | (8 * n + 4));
    putU32(block.data() + 4, n);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Seven name bytes and one level byte fill a record, so a name of full length has no
        // terminator.
        std::memcpy(block.data() + 8 + 8 * i, entries[i].name, 7);
        block[8 + 8 * i + 7] = MapLevel(entries[i].priority, levelCount);
    }
    return block;
}

void CEngine::SendBlock(const std::vector<std::uint8_t> &block)
{
    if (m_overlapped)
        QZV_THROW(wincode::E_INVALIDARG_, "CEngine::IoControl");
    // The size comes from the block's own first word with the top four bits masked off: 0x2000001C
    // gives 28 + 4 = 32. The builders must therefore keep that word in step with the bytes they
    // allocate.
    const std::uint32_t size = (getU32(block.data()) & 0x0FFFFFFFu) + 4;
    IoControlRaw(IOCTL_CONFIG_PROFILES, block.data(), size, nullptr, nullptr, nullptr);
}

void CEngine::ConfigProcessProfiles(const std::vector<CLSF_ENTRY> *list)
{
    if (m_overlapped)
        QZV_THROW(wincode::E_INVALIDARG_, "CEngine::IoControl");
    // A null list and an empty one both send the empty block. Beyond kMaxEntries the first entries
    // are kept, so the order of the list decides which are sent.
    std::uint32_t n = list ? std::uint32_t(list->size() > kMaxEntries ? kMaxEntries : list->size()) : 0;
    if (list && list->size() > kMaxEntries)
        qWarning("accelerator: %zu process entries, the driver takes %u: the rest are not sent", list->size(),
                 unsigned(kMaxEntries));
    // The classes copy bits of the flag word as it stands now, so flags that should show in them
    // have to be set before this call. An empty block needs no flags and saves the request.
    const std::uint32_t flags = n ? GetFlags() : 0;
    SendBlock(BuildProcessBlock(n ? list->data() : nullptr, n, flags, g_levelCount));
    if (traceOn(3))
        platform::acc::traceLine(10, "process classes " + std::to_string(n));
}

void CEngine::ConfigContentTypeProfiles(const std::vector<CLSF_CONTENT_TYPE_ENTRY> *list)
{
    if (m_overlapped)
        QZV_THROW(wincode::E_INVALIDARG_, "CEngine::IoControl");
    std::uint32_t n = list ? std::uint32_t(list->size() > kMaxEntries ? kMaxEntries : list->size()) : 0;
    if (list && list->size() > kMaxEntries)
        qWarning("accelerator: %zu content types, the driver takes %u: the rest are not sent", list->size(),
                 unsigned(kMaxEntries));
    SendBlock(BuildContentTypeBlock(n ? list->data() : nullptr, n, g_levelCount));
    if (traceOn(3))
        platform::acc::traceLine(11, "content types " + std::to_string(n));
}

// Fills the caller's buffer with records of 64 bytes and grows it until the answer fits. The
// buffer keeps its capacity, so later calls with the same one usually need a single request.
std::uint32_t CEngine::GetWanIfStats(WanStatsBuffer &buffer)
{
    if (m_overlapped)
        QZV_THROW(wincode::E_INVALIDARG_, "CEngine::IoControl");
    if (buffer.capacity < 4) {
        buffer.records.assign(4, WAN_IF_STATS{});
        buffer.capacity = 4;
    }
    for (;;) {
        std::uint32_t size = buffer.capacity * 64;
        if (IoControlRaw(IOCTL_GET_WAN_STATS, nullptr, 0, buffer.records.data(), &size, nullptr)) {
            if (size % 64)
                QZV_THROW(wincode::HR_INVALID_DATA, "CEngine::GetWanIfStats");
            buffer.count = size / 64;
            return buffer.count;
        }
        // When the buffer is too small, its first four bytes hold the size needed: 640 means ten
        // records.
        const std::uint32_t needed = getU32(buffer.records.front().raw);
        if (needed % 64)
            QZV_THROW(wincode::HR_INVALID_DATA, "CEngine::GetWanIfStats");
        // A request for no more room than there already is would repeat the same call for ever, so
        // it raises.
        if (buffer.capacity >= needed / 64)
            QZV_THROW(wincode::E_UNEXPECTED_, "CEngine::GetWanIfStats");
        try {
            buffer.records.assign(needed / 64, WAN_IF_STATS{});
        } catch (const std::bad_alloc &) {
            // Sets records, count and capacity to empty together, so the next call starts again
            // with four records.
            buffer.records.clear();
            buffer.count = buffer.capacity = 0;
            QZV_THROW(wincode::E_OUTOFMEMORY_, "CEngine::GetWanIfStats");
        }
        buffer.capacity = needed / 64;
    }
}

std::uint32_t CEngine::GetAccess()
{
    // Bit 1 is read and is set in both cases; bit 2 is write and follows the grant.
    return priv().writeAccess ? 3u : 1u;
}

std::uint8_t CEngine::LevelCount()
{
    return g_levelCount;
}

std::uint32_t CEngine::IdleFlags()
{
    return g_idleFlags;
}

bool CEngine::HasGuidToLuid()
{
    return g_guidToLuid;
}

// Reads the level count, asks for write access and, if granted, brings the driver to a known
// state. When the grant is refused it returns without an error; the level count is then known, but
// the driver's settings are left as they were.
void CEngine::Init(std::uint32_t initialFlags, bool zeroIdle)
{
    g_guidToLuid = CMeta::OSMajor() >= 6;
    g_idleFlags = zeroIdle ? 0 : 16;

    {
        // The inner scope closes this reader before the write grant is requested.
        CEngine reader;
        reader.Open(OPEN_READ);
        std::uint8_t out[8] = {};
        std::uint32_t size = 8;
        reader.IoControlRaw(IOCTL_GET_LEVELS, nullptr, 0, out, &size, nullptr);
        // The count is the number of bytes the driver returned, not their content. Zero or more
        // than eight raises.
        const std::uint8_t count = std::uint8_t(size & 0xFF);
        if (count == 0 || count > 8)
            QZV_THROW(wincode::HR_INTERNAL_ERROR, "CEngine::Init");
        g_levelCount = count;
    }

    _ENGINE_PRIVATE::AcquireWriteAccess();
    if (!priv().writeAccess)
        return;

    const bool flagSetting = driverFlagSettingPresent();
    CEngine engine;
    engine.Open(OPEN_READ | OPEN_WRITE);
    const std::uint8_t five[5] = {5, 5, 5, 5, 5};
    const std::uint8_t zero[5] = {};
    engine.SetLevels(g_levelCount > 1 ? five : zero, 5);
    if (!flagSetting) {
        engine.SetFlags(initialFlags);
    } else {
        // With a Flags value in the registry the driver may already be running with settings of
        // its own, so both class lists are emptied before its flag word is judged.
        engine.ConfigProcessProfiles(nullptr);
        engine.ConfigContentTypeProfiles(nullptr);
        const std::uint32_t w = engine.GetFlags();
        // The words 0, idle and initial are left as they are. Any other becomes initialFlags if
        // bit 4 is set and the idle word if not: 0x1126 gives initialFlags, 0x20 gives idle.
        if (w != 0 && w != g_idleFlags && w != initialFlags)
            engine.SetFlags((w & 0x4u) ? initialFlags : g_idleFlags);
    }
    // Keeps the low 16 bits of the option word and clears the rest.
    engine.SetOptions(engine.GetOptions() & 0xFFFFu);
}

void CEngine::Uninit()
{
    PrivateState &p = priv();
    // The driver can be emptied only while the grant lasts, so this precedes closing p.engine. An
    // exception is dropped so that the cleanup below runs in any case.
    if (p.writeAccess) {
        try {
            CEngine engine;
            engine.Open(OPEN_READ | OPEN_WRITE);
            engine.ConfigProcessProfiles(nullptr);
            engine.ConfigContentTypeProfiles(nullptr);
            const std::uint8_t zero[5] = {};
            engine.SetLevels(zero, 5);
        } catch (const std::exception &) {
        }
    }
    p.writeAccess = false;
    p.engine.Close();
    p.pidsPending = false;
    // The event goes after the handle is closed, because the overlapped requests on that handle
    // point to it.
    p.event.reset();
    ReleaseIntfCache();
}

QString CEngine::DriverFilePath()
{
    const QString folder = systemDirectory();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/drivers/brannicDrv.sys");
}

CEngine::Version CEngine::GetVersion()
{
    const QString path = DriverFilePath();
    if (path.isEmpty() || path.size() >= 260 + 1024)
        QZV_THROW(wincode::HR_INTERNAL_ERROR, "CEngine::GetVersion");
    QFile file(path);
    // An existing file that cannot be opened is reported as access denied, a missing one as not
    // found.
    if (!file.open(QIODevice::ReadOnly))
        QZV_THROW_WIN32(file.exists() ? wincode::ERROR_ACCESS_DENIED_ : wincode::ERROR_FILE_NOT_FOUND_,
                        "CEngine::GetVersion");
    // A driver file is small; a huge one is not ours.
    if (file.size() > 64 * 1024 * 1024)
        QZV_THROW(wincode::HR_INVALID_DATA, "CEngine::GetVersion");
    const QByteArray data = file.readAll();
    static const char signature[4] = {'\xBD', '\x04', '\xEF', '\xFE'};
    int at = 0;
    while ((at = data.indexOf(QByteArray(signature, 4), at)) >= 0) {
        // A match counts only on a four-byte boundary and with 16 bytes from there, since the
        // version words are read at offsets 8 to 15. Otherwise the search goes on one byte later.
        if (at % 4 == 0 && at + 16 <= data.size())
            break;
        ++at;
    }
    if (at < 0)
        QZV_THROW(wincode::HR_FILE_NOT_FOUND, "CEngine::GetVersion");
    const auto *u = reinterpret_cast<const std::uint8_t *>(data.constData() + at);
    const std::uint32_t ms = getU32(u + 8), ls = getU32(u + 12);
    // Each word holds two parts, the high half first: ms 0x000A0003 gives 10 and 3.
    return Version{std::uint16_t(ms >> 16), std::uint16_t(ms), std::uint16_t(ls >> 16), std::uint16_t(ls)};
}

void _ENGINE_PRIVATE::AcquireWriteAccess()
{
    PrivateState &p = priv();
    // An open handle means the request was already made, whatever its outcome. It is made again
    // only after Uninit has closed the handle.
    if (p.engine.IsOpen())
        return;
    if (!p.event) {
        p.event = std::make_unique<platform::acc::Event>();
        if (!p.event->valid()) {
            p.event.reset();
            QZV_THROW(wincode::hresultFromWin32(std::int32_t(wincode::ERROR_GEN_FAILURE_)),
                      "_ENGINE_PRIVATE::AcquireWriteAccess");
        }
    }
    // Opened for reading only, since Open refuses write access until the grant is there.
    p.engine.Open(CEngine::OPEN_READ, true);
    // A signal left from earlier would end the wait below before the driver has answered.
    p.event->reset();
    std::memset(p.grantOut, 0, sizeof p.grantOut);
    p.grant.hEvent = p.event.get();
    std::uint32_t size = 4;
    if (!p.engine.IoControl(CEngine::IOCTL_ACQUIRE_WRITE, nullptr, 0, p.grantOut, &size, &p.grant))
        QZV_THROW(wincode::E_FAIL_, "_ENGINE_PRIVATE::AcquireWriteAccess");
    // An answer given at once leaves no pending status and skips the wait.
    if (p.grant.Internal == wincode::STATUS_PENDING_ &&
        !platform::acc::clock().waitEvent(*p.event, CEngine::kGrantWaitMs))
        QZV_THROW(wincode::HR_WAIT_TIMEOUT, "_ENGINE_PRIVATE::AcquireWriteAccess");
    if (p.grant.Internal != 0 || p.grant.InternalHigh != 4)
        QZV_THROW(wincode::E_FAIL_, "_ENGINE_PRIVATE::AcquireWriteAccess");
    // A zero answer is a refusal, not an error: the function returns normally and writeAccess
    // stays false.
    p.writeAccess = getU32(p.grantOut) != 0;
}

// Starts one notification request and returns without waiting. The driver writes into pids later,
// so the caller must keep that array until the request has finished; count is in entries of four
// bytes. AcquireWriteAccess has to come first, as it creates the event and opens the handle.
void _ENGINE_PRIVATE::GetPids(std::uint32_t *pids, std::uint32_t count)
{
    PrivateState &p = priv();
    // The one overlapped structure serves all requests, so a new one must wait for the last to
    // finish.
    if (p.pidsPending && p.pids.Internal == wincode::STATUS_PENDING_)
        QZV_THROW(wincode::HR_INTERNAL_ERROR, "_ENGINE_PRIVATE::GetPids");
    if (!p.event || !p.engine.IsOpen())
        QZV_THROW(wincode::HR_INTERNAL_ERROR, "_ENGINE_PRIVATE::GetPids");
    p.event->reset();
    p.pids.hEvent = p.event.get();
    p.pidsPending = false;
    std::uint32_t size = count * 4;
    if (!p.engine.IoControl(CEngine::IOCTL_GET_PIDS, nullptr, 0, pids, &size, &p.pids))
        QZV_THROW(wincode::HR_MORE_DATA, "_ENGINE_PRIVATE::GetPids");
    // Set only after the request was accepted, so an exception above leaves nothing marked as
    // pending.
    p.pidsPending = true;
}

// Reports the state without waiting. A finished request of 12 bytes gives a count of 3; a pending
// or failed one gives 0 along with its status.
std::uint32_t _ENGINE_PRIVATE::GetPidsResult(std::uint32_t *count)
{
    const PrivateState &p = priv();
    const std::uint32_t status = p.pids.Internal;
    *count = status == 0 ? std::uint32_t(p.pids.InternalHigh / 4) : 0;
    return status;
}

void _ENGINE_PRIVATE::CancelPids()
{
    PrivateState &p = priv();
    if (!p.engine.IsOpen())
        return;
    p.engine.CancelIo();
    // After the cancel the driver may still be busy with the caller's array, so this waits for the
    // event. On a timeout it only warns and goes on.
    if (p.pidsPending && p.pids.Internal == wincode::STATUS_PENDING_ && p.event &&
        !platform::acc::clock().waitEvent(*p.event, CEngine::kCancelWaitMs))
        qWarning("accelerator: the driver did not finish the cancelled process notification within %u ms",
                 unsigned(CEngine::kCancelWaitMs));
    p.pidsPending = false;
}

platform::acc::Event *_ENGINE_PRIVATE::GetEvent()
{
    // Null until AcquireWriteAccess has made the event. It stays owned here, so the pointer must
    // not be used after Uninit.
    return priv().event.get();
}

bool _ENGINE_PRIVATE::WriteAccess()
{
    return priv().writeAccess;
}

bool _ENGINE_PRIVATE::PidsPending()
{
    return priv().pidsPending;
}
