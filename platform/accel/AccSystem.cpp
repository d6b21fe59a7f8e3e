#include "AccSystem.h"

#include "AccWinCodes.h"
#include "PrivateFolder.h"
#include "Registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::acc {

std::string moduleFileName()
{
    std::string buffer(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", &buffer[0], buffer.size());
    if (n <= 0 || std::size_t(n) >= buffer.size())
        return std::string();
    buffer.resize(std::size_t(n));
    return buffer;
}

std::string runtimeFolder(std::string *why)
{
    if (why)
        why->clear();
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    // The folder, a separator, the name and its NUL must fit sun_path.
    const bool fits = xdg && std::strlen(xdg) + 1 + kLongestRuntimeSocketName < sizeof(sockaddr_un::sun_path);
    // Only a folder no one else may enter or write, as the client takes its runtime folder: one
    // left open to everyone (or shared) may hold what another user put there under these names.
    if (fits && xdg[0] == '/' && isPrivateFolder(xdg))
        return xdg;
    return privateSocketFolder("brannic", why);
}

namespace {
constexpr char kDriverSocketName[] = "BrannicAcc.sock";
static_assert(sizeof kDriverSocketName - 1 <= kLongestRuntimeSocketName, "the runtime folder leaves room for it");
} // namespace

std::string driverSocketPath(std::string *why)
{
    const std::string folder = runtimeFolder(why);
    return folder.empty() ? std::string() : folder + '/' + kDriverSocketName;
}

namespace {

std::mutex g_traceMutex;
TraceState g_trace;
bool g_traceRead = false;

std::uint32_t parseNumber(const std::string &text, bool *ok)
{
    char *end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 0);
    *ok = !text.empty() && end && *end == '\0';
    return std::uint32_t(v);
}

TraceState readTrace()
{
    TraceState state;
    const char *env = std::getenv("VELOCAST_TRACE");
    if (!env)
        return state;
    const std::string text(env);
    const std::size_t comma = text.find(',');
    bool okLevel = false, okFlags = true;
    state.level = parseNumber(text.substr(0, comma), &okLevel);
    state.flags = comma == std::string::npos ? 0xFFFFFFFFu : parseNumber(text.substr(comma + 1), &okFlags);
    state.enabled = okLevel && okFlags;
    return state;
}

} // namespace

TraceState traceState()
{
    std::lock_guard<std::mutex> lock(g_traceMutex);
    if (!g_traceRead) {
        g_trace = readTrace();
        g_traceRead = true;
    }
    return g_trace;
}

void reloadTraceState()
{
    std::lock_guard<std::mutex> lock(g_traceMutex);
    g_trace = readTrace();
    g_traceRead = true;
}

void traceLine(unsigned message, const std::string &text)
{
    std::fprintf(stderr, "velocast trace %u: %s\n", message, text.c_str());
    std::fflush(stderr);
}

std::u16string systemMessage(std::int32_t code)
{
    struct Row
    {
        std::uint32_t code;
        const char16_t *text;
    };
    // The codes this program raises.
    static const Row rows[] = {
        {0x00000000u, u"The operation completed successfully.\r\n"},
        {0x80070002u, u"The system cannot find the file specified.\r\n"},
        {0x80070005u, u"Access is denied.\r\n"},
        {0x8007000Du, u"The data is invalid.\r\n"},
        {0x8007000Eu, u"Not enough memory resources are available to complete this operation.\r\n"},
        {0x8007001Fu, u"A device attached to the system is not functioning.\r\n"},
        {0x80070032u, u"The request is not supported.\r\n"},
        {0x80070057u, u"The parameter is incorrect.\r\n"},
        {0x8007007Eu, u"The specified module could not be found.\r\n"},
        {0x8007007Fu, u"The specified procedure could not be found.\r\n"},
        {0x80070102u, u"The wait operation timed out.\r\n"},
        {0x800700EAu, u"More data is available.\r\n"},
        {0x8007139Fu, u"The group or resource is not in the correct state to perform the requested operation.\r\n"},
        {0x80004001u, u"Not implemented\r\n"},
        {0x80004002u, u"No such interface supported\r\n"},
        {0x80004005u, u"Unspecified error\r\n"},
        {0x8000FFFFu, u"Catastrophic failure\r\n"},
    };
    for (const Row &row : rows)
        if (row.code == std::uint32_t(code))
            return row.text;
    return std::u16string();
}

void osVersion(std::uint32_t *major, std::uint32_t *minor)
{
    *major = 10;
    *minor = 0;
    RegistryStore store;
    const char key[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    RegValue value;
    std::uint32_t v = 0;
    if (store.queryValue(RegHive::LocalMachine, key, "CurrentMajorVersionNumber", &value) == RegResult::Ok &&
        value.toDword(&v)) {
        *major = v;
        *minor = 0;
        if (store.queryValue(RegHive::LocalMachine, key, "CurrentMinorVersionNumber", &value) == RegResult::Ok &&
            value.toDword(&v))
            *minor = v;
    }
}

std::string autostartEntryPath(const std::string &name)
{
    std::string base;
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        base = xdg;
    else if (const char *home = std::getenv("HOME"))
        base = std::string(home) + "/.config";
    else
        return std::string();
    return base + "/autostart/" + name + ".desktop";
}

namespace {

// A desktop-entry Exec argument: quoted, with the characters the format reserves escaped.
std::string execQuote(const std::string &arg)
{
    std::string out = "\"";
    for (const char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += "\\\\";
        if (c == '%')
            out += '%';
        if (c == '\n' || c == '\r')
            continue;
        out += c;
    }
    return out + "\"";
}

bool makeParents(const std::string &path)
{
    for (std::size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/') {
            const std::string part = path.substr(0, i);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    return true;
}

} // namespace

bool writeAutostartEntry(const std::string &name, const std::string &program, const std::string &arguments)
{
    const std::string path = autostartEntryPath(name);
    if (path.empty() || !makeParents(path))
        return false;
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << execQuote(program);
        if (!arguments.empty())
            out << ' ' << arguments;
        out << "\nX-GNOME-Autostart-enabled=true\nNoDisplay=true\n";
        out.flush();
        if (!out)
            return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

bool removeAutostartEntry(const std::string &name)
{
    const std::string path = autostartEntryPath(name);
    return !path.empty() && (::unlink(path.c_str()) == 0 || errno == ENOENT);
}

bool autostartEntryExists(const std::string &name)
{
    const std::string path = autostartEntryPath(name);
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

} // namespace platform::acc
