/*
 * Asks the price server for a quote by HTTP POST and hands finished jobs to the client program on
 * this machine over a loopback TCP connection. A query runs from requestPrice through httpPost and
 * buildRequest to connectAndSendData, which leaves the cause of a failure in errorText and the way
 * reading ended in replyEnd. The host and port come from priceHost, which the constructor runs.
 * sendJobToClient opens its own connection and writes a four-byte length, then the JSON. Each
 * successful WSAStartup is paired with a WSACleanup on every way out. Both paths keep a log that
 * is emptied once it has passed a size limit.
 */
#include "TrelvixNet.h"

#include "SettingsKey.h"
#include "TextConvert.h"
#include "TrelvixGlobals.h"

#include "Winsock.h"

#include <json/writer.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

namespace {

// Used both to build the path from InstallDir and as the exact, case-sensitive name that
// isClientRunning and startClient compare with.
const wchar_t kClientProgram[] = L"Korvane.exe";
const wchar_t kPathIni[] = L"C:\\ProgramData\\halvorn\\PX\\path.ini";
const wchar_t kSendLog[] = L"C:\\ProgramData\\halvorn\\PX\\getSendInfo.txt";
const wchar_t kPriceLog[] = L"C:\\ProgramData\\halvorn\\PX\\getPrice.txt";
// Has the same host:port form as the registry setting, because priceHost splits both with the same
// code.
const char kDefaultPriceServer[] = "127.0.0.1:8081";
constexpr int kDefaultJobPort = 46157;
// Includes one byte for the terminating zero, so at most 102399 bytes of a reply are kept, headers
// included.
constexpr std::size_t kReplyBuffer = 102400;

std::string compact(const Json::Value &value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

// A string value of the client's settings key; false when the key or value is missing.
bool readSetting(const wchar_t *name, std::wstring *value, bool *keyOpened = nullptr)
{
    HKEY key = nullptr;
    const bool opened = RegOpenKeyExW(HKEY_CURRENT_USER, platform::kClientSettingsKeyWide.text, 0, KEY_READ, &key) == ERROR_SUCCESS;
    // Reported before any return, so the caller can tell a missing key from a missing value. On
    // failure *value is left untouched.
    if (keyOpened)
        *keyOpened = opened;
    if (!opened)
        return false;
    // One character more than the size passed to the query, so a zero remains at the end even when
    // the stored string has no terminator.
    std::vector<wchar_t> buffer(MAX_PATH + 1, L'\0');
    DWORD size = static_cast<DWORD>(MAX_PATH * sizeof(wchar_t));
    DWORD type = 0;
    const LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    *value = buffer.data();
    return true;
}

// The fields are not padded: 5 March 2024, 09:07:02 gives 2024年3月5日9时7分2秒 and a line feed. tm_year
// counts from 1900 and tm_mon from 0, hence the two additions.
std::string localTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm t;
    localtime_r(&now, &t);
    const std::string text = std::to_string(t.tm_year + 1900) + "年" + std::to_string(t.tm_mon + 1) + "月"
        + std::to_string(t.tm_mday) + "日" + std::to_string(t.tm_hour) + "时" + std::to_string(t.tm_min) + "分"
        + std::to_string(t.tm_sec) + "秒\n";
    return utf8ToGbk(text.c_str());
}

// 64-bit size of a file, -1 when it does not exist.
long long fileSize(const wchar_t *path)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    LARGE_INTEGER size;
    const bool ok = GetFileSizeEx(file, &size);
    CloseHandle(file);
    return ok ? size.QuadPart : -1;
}

// Appends text to a log, emptying it first when it is larger than limit bytes.
void writeLog(const wchar_t *path, const std::string &text, long long limit)
{
    // A negative limit turns emptying off. The size is checked before the append, so a log may
    // exceed the limit by its last record and is emptied on the next call. A missing file has size
    // -1, which is not above any limit, and "ab" creates it.
    FILE *file = _wfopen(path, limit >= 0 && fileSize(path) > limit ? L"wb" : L"ab");
    // A log that cannot be opened is skipped without notice, so logging does not stop a price
    // query or a job.
    if (!file)
        return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

std::mutex &priceLogMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Both numbers are passed even when the text has one place; printf-style functions ignore the
// surplus argument. The 64 spare characters are enough for two longs, which take at most 11
// characters each on Windows.
std::wstring formatted(const std::wstring &format, long a, long b = 0)
{
    std::vector<wchar_t> buffer(format.size() + 64, L'\0');
    std::swprintf(buffer.data(), buffer.size(), format.c_str(), a, b);
    return buffer.data();
}

// Has to be applied before formatted, which passes longs. The search resumes three characters on,
// just past the inserted "%ld": "%d/%d" becomes "%ld/%d" and then "%ld/%ld".
std::wstring withNumbers(std::wstring format)
{
    // The texts use %d; this layer formats longs.
    for (std::size_t at = format.find(L"%d"); at != std::wstring::npos; at = format.find(L"%d", at + 3))
        format.replace(at, 2, L"%ld");
    return format;
}

std::string lower(std::string s)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 would give as plain char. The length does not change, so positions found in
    // the result also hold in the original.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The value of a header (name without regard to case) in the header block, or npos.
std::size_t headerValue(const std::string &headers, const char *name)
{
    const std::string lowered = lower(headers);
    // The leading CR LF ties the match to the start of a line, so "X-Content-Length:" is not taken
    // for "Content-Length:". Only the headers are lowered, so name must be passed in lower case.
    const std::string wanted = std::string("\r\n") + name + ":";
    std::size_t at = lowered.find(wanted);
    if (at == std::string::npos)
        return std::string::npos;
    at += wanted.size();
    while (at < headers.size() && headers[at] == ' ')
        ++at;
    return at;
}

} // namespace

// Returns 1 when a process with the client's program name exists, and 0 when there is none or the
// process list could not be taken.
int isClientRunning()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32W entry;
    // Windows requires the size to be set before the first call; Process32FirstW fails otherwise.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (std::wcscmp(entry.szExeFile, kClientProgram) == 0) {
            CloseHandle(snapshot);
            return 1;
        }
    }
    CloseHandle(snapshot);
    return 0;
}

// Writes the length as four bytes, lowest first, whatever the machine's byte order: 300 gives 2C
// 01 00 00. The length is that of the JSON alone, without these four bytes.
std::string pluginFrameHeader(std::size_t jsonBytes)
{
    const std::uint32_t n = static_cast<std::uint32_t>(jsonBytes);
    const char bytes[4] = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                           static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)};
    return std::string(bytes, 4);
}

void appendPriceLog(const std::string &ansiText, bool emptyIfLarge)
{
    // Held over both the size check and the write, so two threads cannot empty the file under each
    // other or mix their records.
    std::lock_guard<std::mutex> lock(priceLogMutex());
    writeLog(kPriceLog, ansiText, emptyIfLarge ? 50000 : -1);
}

TrelvixNet::TrelvixNet()
{
    priceHost();
}

// Read again for each job, so a changed setting applies without a restart. wcstol yields 0 for
// text that does not start with a number, which the range check sends to the default, as it does
// 70000.
int TrelvixNet::jobPort()
{
    std::wstring text;
    if (readSetting(L"PluginJobPort", &text)) {
        const long port = std::wcstol(text.c_str(), nullptr, 10);
        if (port > 0 && port < 65536)
            return static_cast<int>(port);
    }
    return kDefaultJobPort;
}

void TrelvixNet::startClient()
{
    bool keyOpened = false;
    std::wstring installDir;
    std::wstring path;
    if (readSetting(L"InstallDir", &installDir, &keyOpened)) {
        path = installDir + L"\\" + kClientProgram;
    } else {
        // No key, or a key without a readable InstallDir: the client's own note of where it is.
        FILE *ini = _wfopen(kPathIni, L"rb");
        if (ini) {
            std::string text;
            char buffer[4096];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof(buffer), ini)) > 0)
                text.append(buffer, n);
            std::fclose(ini);
            const std::size_t firstEnd = text.find('\n');
            if (firstEnd != std::string::npos) {
                // Only the second line of the file is used, as name=path. For a second line of
                // "dir=C:\\K\\Korvane.exe" the part after the first '=' is the path. Without a
                // second line, or without '=', the path stays empty and nothing is started.
                std::string line = text.substr(firstEnd + 1);
                line = line.substr(0, line.find('\n'));
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                line = utf8ToAnsi(line);
                const std::size_t eq = line.find('=');
                if (eq != std::string::npos)
                    path = codePageToWide(line.substr(eq + 1), CP_ACP);
            }
        }
    }
    // Only the client's own program is started, and never elevated.
    const std::size_t cut = path.find_last_of(L"\\/");
    // The comparison is with the last path component only, so the folder may be any. An empty path
    // gives an empty name and fails the test.
    const std::wstring name = cut == std::wstring::npos ? path : path.substr(cut + 1);
    if (name == kClientProgram) {
        SHELLEXECUTEINFOW info = {};
        info.cbSize = sizeof(info);
        info.lpVerb = L"open";
        info.lpFile = path.c_str();
        info.nShow = SW_SHOWNORMAL;
        ShellExecuteExW(&info);
    }
    // The caller gives the client its 4 s to come up on a timer: 3ds Max never sleeps for it.
}

void TrelvixNet::sendJobToClient(Json::Value &job, const Json::Value &priceParams)
{
    WSADATA data;
    // WSAStartup returns its error directly. No WSACleanup follows, since a failed start-up must
    // not be balanced by one.
    if (const int e = WSAStartup(MAKEWORD(2, 2), &data)) {
        // Not a login matter: no connection of any kind can be made.
        showMessage(formatted(withNumbers(messages.sendNetworkUnavailable), e), L"WSAStartup failed!");
        return;
    }
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(jobPort()));
    address.sin_addr.s_addr = static_cast<std::uint32_t>(inet_addr("127.0.0.1"));
    // A refused connection means that nothing listens on the job port, which is reported to the
    // user as not being logged in. With an invalid socket the first test short-circuits and
    // connect is not called.
    if (s == INVALID_SOCKET || connect(s, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        showMessage(messages.sendNotLoggedIn, L"connect client failed!");
        if (s != INVALID_SOCKET)
            closesocket(s);
        WSACleanup();
        return;
    }
    // Writes into the caller's object, so the job still holds "priceparams" after the call. It has
    // to happen before compact, or the prices would be missing from what is sent.
    job["priceparams"] = priceParams;
    const std::string json = compact(job);

    std::string record = localTimeText();
    record += utf8ToGbk("插件发送给客户端的数据流\n∨∨∨∨∨∨\n");
    // Only the log copy is converted; the client receives the UTF-8 bytes of json, whose count the
    // header announces.
    record += utf8ToAnsi(json);
    record += utf8ToGbk("\n∧∧∧∧∧∧\n----------------------------------------------\n");
    writeLog(kSendLog, record, 30000);

    // Once the client has the length it decides, and says why in its own window when it refuses
    // (it may then close before the rest is sent): the plug-in only knows the job was handed over.
    const std::string header = pluginFrameHeader(json.size());
    // The message to the user depends on these four bytes alone. If they cannot be sent, the JSON
    // is not sent either, since the client could not tell where it ends.
    const bool announced = send(s, header.data(), 4, 0) == 4;
    if (announced)
        send(s, json.data(), static_cast<int>(json.size()), 0);
    showMessage(announced ? messages.sendHandedOver : messages.sendNotLoggedIn, messages.captionHint);
    closesocket(s);
    WSACleanup();
}

void TrelvixNet::priceHost()
{
    // Has to come first: the choice between PriceServerEn and PriceServer below depends on
    // languageCode.
    messages.loadLanguage();
    std::wstring server;
    const wchar_t *setting = messages.languageCode == L"en-us" ? L"PriceServerEn" : L"PriceServer";
    std::string host = readSetting(setting, &server) && !server.empty() ? wideToUtf8(server) : std::string(kDefaultPriceServer);
    hostPort = 80;
    const std::size_t colon = host.rfind(':');
    if (colon != std::string::npos) {
        const int port = std::atoi(host.c_str() + colon + 1);
        if (port > 0 && port < 65536)
            hostPort = port;
        host.resize(colon);
    }
    hostName = host;
    hostHeader = "Host: " + host + ":" + std::to_string(hostPort) + "\r\n";
}

// Replaces the three characters that a form decoder would read as an escape, a field separator or
// a space. It works in one pass, so the inserted percent signs are not encoded again: "5%&+"
// becomes "5%25%26%2B". Other bytes, UTF-8 included, pass through unchanged.
std::string TrelvixNet::formEncode(const std::string &json)
{
    std::string out;
    out.reserve(json.size());
    for (char c : json) {
        if (c == '%')
            out += "%25";
        else if (c == '&')
            out += "%26";
        else if (c == '+')
            out += "%2B";
        else
            out += c;
    }
    return out;
}

std::string TrelvixNet::requestPrice(Json::Value &priceParams, int speed, int rateFlag)
{
    std::string log = "*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*" + localTimeText();
    // Maps speed 1, 2, 3 to "2", "1", "0" and stores it in the caller's parameters. With another
    // speed or another rateFlag, an existing render_rate is left as it was.
    if (rateFlag == 1) {
        if (speed == 1)
            priceParams["render_rate"] = "2";
        else if (speed == 2)
            priceParams["render_rate"] = "1";
        else if (speed == 3)
            priceParams["render_rate"] = "0";
    }
    const std::string body = "params=" + formEncode(compact(priceParams));
    log += utf8ToGbk("请求参数\r\n") + body + "\r\n" + utf8ToGbk("准备连接服务器");
    const std::string reply = utf8ToAnsi(httpPost(body, log));
    log += utf8ToGbk("接收的数据\r\n") + reply + "\r\n";
    // Logged before the reply is examined, so failed queries are recorded too. The whole record is
    // collected in log and written at once, which keeps the records of parallel queries apart.
    appendPriceLog(log, true);
    // Cutting from the first '{' to the last '}' drops the status line, the headers and any chunk
    // sizes in one step. An empty result means that no JSON object was found.
    const std::size_t open = reply.find('{');
    const std::size_t close = reply.rfind('}');
    if (reply.empty() || open == std::string::npos || close == std::string::npos || close < open)
        return std::string();
    return reply.substr(open, close - open + 1);
}

std::string TrelvixNet::buildRequest(const std::string &body) const
{
    std::string request = "POST /price/sumPriceParam.htm HTTP/1.1\r\n";
    request += hostHeader;
    request += "Content-Type:application/x-www-form-urlencoded\r\n";
    // Counts the body after encoding: "params=" is 7 bytes and {"a":"&"} grows from 9 to 11, so
    // the header says 18.
    request += "Content-Length:" + std::to_string(body.size()) + "\r\n";
    request += "\r\n";
    request += body;
    request += "\r\n";
    return request;
}

std::string TrelvixNet::httpPost(const std::string &body, std::string &log)
{
    const std::string request = buildRequest(body);
    log += utf8ToGbk("请求头组装完毕\r\n开始请求服务器\r\n");
    std::vector<char> reply(kReplyBuffer, '\0');
    std::size_t size = reply.size();
    if (connectAndSendData(hostName, hostPort, request.data(), request.size(), log, reply.data(), &size) != 0)
        return std::string();
    // Stops at the first zero byte, which connectAndSendData places after the received data.
    return std::string(reply.data());
}

// Returns -1 to -5 for the step that failed up to the connection: start-up, version, socket, host
// name, connect. A return of 0 does not mean that the reply is complete; replyEnd tells how
// reading ended. *replySize is the buffer size on entry and the number of bytes received, without
// the terminator, on return.
int TrelvixNet::connectAndSendData(const std::string &host, int port, const char *request, std::size_t length,
                                   std::string &log, char *reply, std::size_t *replySize)
{
    errorText.clear();
    replyEnd = ReplyEnd::None;
    WSADATA data;
    const WORD wanted = MAKEWORD(1, 1);
    if (const int e = WSAStartup(wanted, &data)) {
        log += "[connectAndSendData]: WSAStartup failed. return " + std::to_string(e) + "\r\n";
        errorText = messages.netWsaStartupFailed;
        return -1;
    }
    int result = 0;
    SOCKET s = INVALID_SOCKET;
    if (data.wVersion != wanted) {
        log += "[connectAndSendData]: wsaData.wVersion " + std::to_string(data.wVersion) + " is not equal to wVersionRequested "
            + std::to_string(wanted) + "\r\n";
        errorText = formatted(withNumbers(messages.netWsaVersionMismatch), data.wVersion, wanted);
        WSACleanup();
        return -2;
    }
    s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        // Read before anything else, because later Winsock calls, closesocket and WSACleanup among
        // them, can replace the error code.
        const int e = WSAGetLastError();
        log += "[connectAndSendData]: socket error " + std::to_string(e) + "\r\n";
        errorText = formatted(withNumbers(messages.netSocketFailed), e);
        WSACleanup();
        return -3;
    }
    hostent *found = gethostbyname(host.c_str());
    if (!found || !found->h_addr_list || !found->h_addr_list[0]) {
        const int e = WSAGetLastError();
        log += "[gethostbyname]: socket error " + std::to_string(e) + "\r\n";
        errorText = formatted(withNumbers(messages.netResolveFailed), e);
        closesocket(s);
        WSACleanup();
        return -4;
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    // gethostbyname returns IPv4 addresses in storage that Winsock owns, so the first one is
    // copied out; it is already in network byte order.
    std::memcpy(&address.sin_addr.s_addr, found->h_addr_list[0], 4);
    if (connect(s, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        const int e = WSAGetLastError();
        log += "[connectAndSendData]: connect HOST-NAME and POER is " + host + ":" + std::to_string(port) + " error "
            + std::to_string(e) + "\r\n";
        errorText = formatted(withNumbers(messages.netConnectFailed), e);
        closesocket(s);
        WSACleanup();
        return -5;
    }
    if (send(s, request, static_cast<int>(length), 0) == SOCKET_ERROR) {
        const int e = WSAGetLastError();
        log += "[connectAndSendData]: send error " + std::to_string(e) + "\r\n";
        errorText = formatted(withNumbers(messages.netSendFailed), e);
    }
    if (reply && replySize && *replySize > 1) {
        const std::size_t capacity = *replySize - 1;
        replyEnd = ReplyEnd::Full;   // unless the loop ends otherwise
        std::size_t received = 0;
        std::size_t bodyStart = std::string::npos;
        long long expected = -1; // unknown until the header end and what follows it are in
        bool decided = false;
        using Clock = std::chrono::steady_clock;
        // Limits the whole reply, while pieceWait limits the silence before each piece. The
        // earlier of the two applies, so a server that sends slowly but steadily cannot hold the
        // query beyond queryTimeoutMs.
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(queryTimeoutMs);
        const auto pieceWait = std::chrono::seconds(replyWaitSeconds) + std::chrono::microseconds(replyWaitMicroseconds);
        while (received < capacity) {
            // The wait for the next piece, in slices: an abandoned query ends within one.
            const Clock::time_point pieceEnd = std::min(deadline, Clock::now() + pieceWait);
            int ready = 0;
            // Zero from select means that a slice ran out, so the loop tries again; data or an
            // error ends it. If abort is already set, the loop is not entered and ready stays 0.
            while (ready == 0 && !(abort && *abort)) {
                const auto left = std::chrono::duration_cast<std::chrono::microseconds>(pieceEnd - Clock::now());
                if (left.count() <= 0)
                    break;
                // At most 100000 microseconds, a tenth of a second: about 250000 left is waited as
                // 100000, 100000 and 50000, with abort checked in between.
                const long slice = static_cast<long>(std::min<long long>(left.count(), 100000));
                // Built anew for each slice because select overwrites the set with its result.
                fd_set readable;
                FD_ZERO(&readable);
                FD_SET(s, &readable);
                timeval wait = {slice / 1000000, slice % 1000000};
                ready = select(0, &readable, nullptr, nullptr, &wait);
            }
            if (ready <= 0) {
                replyEnd = abort && *abort ? ReplyEnd::Abandoned : ReplyEnd::Waited;
                break;
            }
            const int n = recv(s, reply + received, static_cast<int>(capacity - received), 0);
            if (n <= 0) {
                replyEnd = ReplyEnd::Closed;
                break;
            }
            received += static_cast<std::size_t>(n);
            // Searches everything received so far, not just the new piece, because the blank line
            // after the headers can be split between two pieces.
            const std::string so_far(reply, received);
            if (bodyStart == std::string::npos) {
                const std::size_t end = so_far.find("\r\n\r\n");
                if (end != std::string::npos)
                    bodyStart = end + 4;
            }
            // Settles once how the end of the body will be recognised: by Content-Length, by a
            // chunk size, or by the server closing. A JSON body starts with '{', which is not a
            // hexadecimal digit, so it is not mistaken for a chunk size.
            if (bodyStart != std::string::npos && !decided) {
                const std::string headers = so_far.substr(0, bodyStart);
                const std::size_t lengthAt = headerValue(headers, "content-length");
                const std::size_t lineEnd = so_far.find("\r\n", bodyStart);
                if (lengthAt != std::string::npos) {
                    expected = std::atoll(headers.c_str() + lengthAt);
                    decided = true;
                } else if (bodyStart < received && std::isxdigit(static_cast<unsigned char>(so_far[bodyStart]))) {
                    // Waits until the size line is complete; with only "1" of "1A" received, the
                    // chunk would be taken as 1 byte instead of 26.
                    if (lineEnd != std::string::npos) {
                        // A chunked reply: the chunk, its CR LF and the closing "0\r\n\r\n".
                        const long long chunk = std::strtoll(so_far.c_str() + bodyStart, nullptr, 16);
                        // For "5", CR LF, "hello", CR LF, "0", CR LF, CR LF the count after the
                        // size line is 5 + 2 + 5 = 12, which is 5 + 7. bodyStart then moves past
                        // the size line so that the comparison below counts from the same place.
                        expected = chunk + 7;
                        bodyStart = lineEnd + 2;
                        decided = true;
                    }
                } else if (bodyStart < received) {
                    // "Connection: close", or nothing said: read until the server closes.
                    expected = 0;
                    decided = true;
                }
            }
            // An expected value of 0 does not end the loop, so such a reply is read until the
            // server closes, the wait runs out, the query is abandoned or the buffer is full.
            if (decided && expected > 0 && static_cast<long long>(received - bodyStart) >= expected) {
                replyEnd = ReplyEnd::Length;
                break;
            }
        }
        // Within the buffer even when it is full, since capacity left one byte free. A reply cut
        // short by a time-out or an abort is kept and terminated in the same way.
        reply[received] = '\0';
        *replySize = received;
    }
    if (closesocket(s) != 0)
        log += "[connectAndSendData]: closesocket error " + std::to_string(WSAGetLastError()) + "\r\n";
    WSACleanup();
    return result;
}
