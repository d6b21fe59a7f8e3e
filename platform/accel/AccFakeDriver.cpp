/*
 * Answers the control codes from a script and keeps what the calls set, so that later queries can
 * return it. Direct calls go through control(); overlapped ones go through start(), which handles
 * the grant and process id requests itself, parks those that must wait in m_pending, and passes
 * other codes to control(). cancel() and reportPids() finish parked requests. FakeDriver puts this
 * behind DevicePort and tracks which request belongs to which handle. No lock is taken here, so
 * calls must not overlap.
 */
#include "AccFakeDriver.h"

#include "AccWinCodes.h"

#include <cstdio>
#include <cstring>

namespace platform::acc {

namespace {

constexpr std::uint32_t kGetFlags = 0x88806004u, kSetFlags = 0x8880A004u, kGetLevels = 0x8880603Cu,
                        kSetLevels = 0x8880A03Cu, kConfig = 0x8880A044u, kWanStats = 0x8880605Cu,
                        kGrant = 0x88806060u, kPids = 0x88806064u, kGetOptions = 0x88806068u,
                        kSetOptions = 0x8880A068u, kTeaming = 0x8880A074u;

std::uint32_t readU32(const std::uint8_t *p)
{
    // Built byte by byte, low byte first, so neither the alignment of the buffer nor the host's
    // byte order matters.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void writeU32(std::uint8_t *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

// A size other than 4 cuts or zero-pads the value: (1, 2) gives the bytes 1, 0, which serves as
// the grant answer of the wrong size.
std::vector<std::uint8_t> u32Bytes(std::uint32_t v, std::size_t size = 4)
{
    std::vector<std::uint8_t> out(size, 0);
    for (std::size_t i = 0; i < size && i < 4; ++i)
        out[i] = std::uint8_t(v >> (8 * i));
    return out;
}

} // namespace

void FakeDriverLogic::record(std::uint32_t code, const std::uint8_t *in, std::uint32_t inSize, std::uint32_t outSize)
{
    FakeDriverCall call;
    call.code = code;
    // The input is copied because the record outlives the call.
    if (in && inSize)
        call.input.assign(in, in + inSize);
    call.outSize = outSize;
    calls.push_back(std::move(call));
}

std::uint32_t FakeDriverLogic::control(std::uint32_t code, const std::uint8_t *in, std::uint32_t inSize,
                                       std::uint8_t *out, std::uint32_t outSize, std::uint32_t *bytes)
{
    // Recorded before any check, so refused calls show up in calls as well.
    record(code, in, inSize, outSize);
    *bytes = 0;
    // A scripted failure comes before the handling, so it changes no stored state and reports 0
    // bytes.
    const auto failure = script.failures.find(code);
    if (failure != script.failures.end())
        return failure->second;
    switch (code) {
    case kGetFlags:
    case kGetOptions:
        if (outSize < 4 || !out)
            return wincode::ERROR_INSUFFICIENT_BUFFER_;
        writeU32(out, code == kGetFlags ? script.flags : script.options);
        *bytes = 4;
        return 0;
    // The setters write the same script words the getters read, so a set value comes back at the
    // next query.
    case kSetFlags:
    case kSetOptions:
        if (inSize != 4 || !in)
            return wincode::ERROR_INVALID_PARAMETER_;
        (code == kSetFlags ? script.flags : script.options) = readU32(in);
        return 0;
    case kGetLevels: {
        // The full count is reported even if the buffer is too small: with levelCount 5 and
        // outSize 3, three bytes are written, *bytes is 5 and the answer is ERROR_MORE_DATA.
        // Levels not set yet read as 0.
        const std::uint32_t n = script.levelCount;
        if (out)
            std::memset(out, 0, outSize);
        for (std::uint32_t i = 0; i < n && i < outSize && i < levels.size(); ++i)
            out[i] = levels[i];
        *bytes = n;
        return n > outSize ? wincode::ERROR_MORE_DATA_ : 0;
    }
    case kSetLevels:
        // The input must have exactly levelCount bytes; null input passes only when that count is
        // 0, and then clears the levels.
        if (inSize != script.levelCount || (!in && inSize))
            return wincode::ERROR_INVALID_PARAMETER_;
        levels.assign(in, in + inSize);
        return 0;
    case kConfig: {
        if (inSize < 4 || !in)
            return wincode::ERROR_INVALID_PARAMETER_;
        const std::uint32_t header = readU32(in);
        // The low 28 bits give the length after the header, the top 4 the kind: header 0x2000000C
        // needs inSize 16 and is stored as contentBlock, header included.
        if ((header & 0x0FFFFFFFu) + 4 != inSize)
            return wincode::ERROR_INVALID_PARAMETER_;
        const std::uint32_t kind = header >> 28;
        if (kind == 0)
            processBlock.assign(in, in + inSize);
        else if (kind == 2)
            contentBlock.assign(in, in + inSize);
        else
            return wincode::ERROR_INVALID_PARAMETER_;
        return 0;
    }
    case kWanStats: {
        // 64 bytes a record. Two records need 128, so a buffer of 100 gets the number 128 in its
        // first four bytes and ERROR_MORE_DATA; without records the call succeeds with 0 bytes.
        const std::uint32_t need = std::uint32_t(script.wanRecords.size() * 64);
        if (outSize < need) {
            if (outSize < 4 || !out)
                return wincode::ERROR_INSUFFICIENT_BUFFER_;
            writeU32(out, need);
            *bytes = 4;
            return wincode::ERROR_MORE_DATA_;
        }
        for (std::size_t i = 0; i < script.wanRecords.size(); ++i) {
            // Works on a copy brought to exactly 64 bytes, so the script's record keeps its own
            // counters.
            std::vector<std::uint8_t> rec = script.wanRecords[i];
            rec.resize(64, 0);
            if (script.wanBytesPerSecond != 0) {
                const auto ms = std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - m_born)
                                                  .count());
                // Computed from the time since construction, not summed up per query, so polling
                // often does not change the rate. At 1000 bytes per second, the second record
                // after 2500 ms has received 1000 * 2 * 2500 / 1000 = 5000 and sent 1250.
                const std::uint64_t rx = std::uint64_t(script.wanBytesPerSecond) * (i + 1) * ms / 1000;
                for (int b = 0; b < 8; ++b) {
                    rec[24 + b] = std::uint8_t(rx >> (8 * b));
                    rec[32 + b] = std::uint8_t((rx / 4) >> (8 * b));
                }
            }
            std::memcpy(out + 64 * i, rec.data(), 64);
        }
        *bytes = need;
        return 0;
    }
    case kTeaming:
        if (inSize != 8 || !in)
            return wincode::ERROR_INVALID_PARAMETER_;
        // The low half of the LUID comes first.
        teamingLuid = std::uint64_t(readU32(in)) | std::uint64_t(readU32(in + 4)) << 32;
        return 0;
    case kGrant:
    case kPids:
        // Only on an overlapped handle.
        return wincode::ERROR_INVALID_PARAMETER_;
    default:
        std::fprintf(stderr, "fake driver: unknown control code 0x%08X\n", unsigned(code));
        return 1; // ERROR_INVALID_FUNCTION
    }
}

std::uint32_t FakeDriverLogic::start(std::uint64_t request, std::uint32_t code, const std::uint8_t *in,
                                     std::uint32_t inSize, std::uint32_t outSize, Completion done)
{
    if (code == kGrant) {
        record(code, in, inSize, outSize);
        switch (script.grant) {
        case FakeDriverScript::Grant::Yes:
            // done runs before start() returns ERROR_IO_PENDING, so a caller must have its own
            // record of the request ready before it calls.
            done(wincode::STATUS_SUCCESS_, u32Bytes(1));
            break;
        case FakeDriverScript::Grant::No:
            done(wincode::STATUS_SUCCESS_, u32Bytes(0));
            break;
        case FakeDriverScript::Grant::WrongSize:
            done(wincode::STATUS_SUCCESS_, u32Bytes(1, 2));
            break;
        case FakeDriverScript::Grant::Never:
            // Stays parked until cancel() is called for this request.
            m_pending[request] = Pending{code, outSize, std::move(done)};
            break;
        }
        return wincode::ERROR_IO_PENDING_;
    }
    if (code == kPids) {
        record(code, in, inSize, outSize);
        if (!script.pidsSupported)
            return wincode::ERROR_NOT_SUPPORTED_;
        if (outSize < 4)
            return wincode::ERROR_INSUFFICIENT_BUFFER_;
        // Parked first, then offered to deliverPids(), so ids queued earlier complete it at once;
        // the answer is ERROR_IO_PENDING either way.
        m_pending[request] = Pending{code, outSize, std::move(done)};
        deliverPids();
        return wincode::ERROR_IO_PENDING_;
    }
    // Any other code completes at once.
    std::vector<std::uint8_t> out(outSize, 0);
    std::uint32_t bytes = 0;
    const std::uint32_t error = control(code, in, inSize, out.data(), outSize, &bytes);
    // With an error, done is not called; the return value is the whole answer.
    if (error != 0)
        return error;
    // On success control() reports no more than outSize bytes, so this only trims the buffer to
    // what was written.
    out.resize(bytes);
    done(wincode::STATUS_SUCCESS_, out);
    return 0;
}

void FakeDriverLogic::cancel(std::uint64_t request)
{
    const auto it = m_pending.find(request);
    if (it == m_pending.end())
        return;
    // The callback is moved out and its entry erased before it runs, so it finds the request gone
    // and may change m_pending itself.
    Completion done = std::move(it->second.done);
    m_pending.erase(it);
    done(wincode::STATUS_CANCELLED_, {});
}

void FakeDriverLogic::reportPids(const std::vector<std::uint32_t> &pids)
{
    // Ids keep their order and wait in the queue when no request is armed.
    m_queuedPids.insert(m_queuedPids.end(), pids.begin(), pids.end());
    deliverPids();
}

void FakeDriverLogic::deliverPids()
{
    if (m_queuedPids.empty())
        return;
    // Serves one request, the one with the lowest id.
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->second.code != kPids)
            continue;
        std::vector<std::uint8_t> out;
        // Takes as many whole ids as fit: with three queued and outSize 8, two are delivered and
        // the third waits for the next request. start() refuses sizes under 4, so at least one
        // fits.
        while (!m_queuedPids.empty() && out.size() + 4 <= it->second.outSize) {
            const auto bytes = u32Bytes(m_queuedPids.front());
            out.insert(out.end(), bytes.begin(), bytes.end());
            m_queuedPids.pop_front();
        }
        Completion done = std::move(it->second.done);
        m_pending.erase(it);
        done(wincode::STATUS_SUCCESS_, out);
        // The iterator is invalid after the erase, so the loop must not go on.
        return;
    }
}

bool FakeDriverLogic::pidsArmed() const
{
    for (const auto &p : m_pending)
        if (p.second.code == kPids)
            return true;
    return false;
}

// True only for a request parked under Grant::Never, as the other grants complete inside start().
bool FakeDriverLogic::grantPending() const
{
    for (const auto &p : m_pending)
        if (p.second.code == kGrant)
            return true;
    return false;
}

std::uint32_t FakeDriver::backendControl(DeviceHandle, std::uint32_t code, const std::uint8_t *in,
                                         std::uint32_t inSize, std::uint8_t *out, std::uint32_t outSize,
                                         std::uint32_t *bytes)
{
    return logic.control(code, in, inSize, out, outSize, bytes);
}

std::uint32_t FakeDriver::backendStart(DeviceHandle handle, std::uint32_t code, const std::uint8_t *in,
                                       std::uint32_t inSize, std::uint8_t *out, std::uint32_t outSize,
                                       Overlapped *overlapped)
{
    const std::uint64_t request = m_nextRequest++;
    // Entered before logic.start(), because the completion may run inside that call and looks for
    // this entry to remove it.
    m_requests.emplace(handle, request);
    // The completion keeps the bare out and overlapped pointers, so the caller must keep both
    // alive until the request completes or is cancelled.
    const std::uint32_t error = logic.start(request, code, in, inSize, outSize,
                       [this, request, out, outSize, overlapped](std::uint32_t status,
                                                                 const std::vector<std::uint8_t> &output) {
                           for (auto it = m_requests.begin(); it != m_requests.end(); ++it)
                               if (it->second == request) {
                                   m_requests.erase(it);
                                   break;
                               }
                           // Cut to the caller's buffer, and the cut size is the byte count
                           // reported.
                           const std::size_t n = output.size() < outSize ? output.size() : outSize;
                           if (n && out)
                               std::memcpy(out, output.data(), n);
                           complete(overlapped, status, n);
                       });
    // A refused request never reaches the completion, so its entry is removed here.
    if (error != 0 && error != wincode::ERROR_IO_PENDING_)
        for (auto it = m_requests.begin(); it != m_requests.end(); ++it)
            if (it->second == request) {
                m_requests.erase(it);
                break;
            }
    return error;
}

void FakeDriver::backendCancel(DeviceHandle handle)
{
    // The ids are copied first because each cancel runs a completion that erases from m_requests,
    // which would invalidate the iterator of a loop over the range.
    std::vector<std::uint64_t> requests;
    const auto range = m_requests.equal_range(handle);
    for (auto it = range.first; it != range.second; ++it)
        requests.push_back(it->second);
    for (const std::uint64_t request : requests)
        logic.cancel(request);
}

} // namespace platform::acc
