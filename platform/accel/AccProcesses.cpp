/*
 * Tells which process owns which IPv4 socket and reads a process's image, parent, start time and
 * priority. For the sockets, parseTable turns the kernel's text into rows with inodes, and table
 * then walks the descriptors of the processes to put a pid to each inode it can find. The other
 * queries each read one entry below m_root, except the priority calls, which ask the kernel
 * directly and ignore m_root. The fake answers from its public fields, and processes() returns the
 * installed port.
 */
#include "AccProcesses.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>
#include <unordered_map>

namespace platform::acc {

namespace {
LinuxProcesses g_linuxProcesses;
ProcessPort *g_processPort = &g_linuxProcesses;

bool readFile(const std::string &path, std::string *text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    // Files in /proc report size 0, so the text is read to its end instead of by size. An empty
    // file gives true and an empty text.
    s << in.rdbuf();
    *text = s.str();
    return true;
}

// The proc root also holds entries such as "self" and "net"; just the all-digit names are
// processes.
bool isPidName(const char *name)
{
    if (!*name)
        return false;
    for (const char *p = name; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}
} // namespace

// The two numberings differ in order, so each state is mapped by hand: LISTEN is 0x0A in Linux and
// 2 in the MIB. An unlisted number passes through unchanged.
std::uint32_t LinuxProcesses::mibState(unsigned s)
{
    switch (s) {
    case 0x01: return 5;  // ESTABLISHED
    case 0x02: return 3;  // SYN_SENT
    case 0x03: return 4;  // SYN_RCVD
    case 0x04: return 6;  // FIN_WAIT1
    case 0x05: return 7;  // FIN_WAIT2
    case 0x06: return 11; // TIME_WAIT
    case 0x07: return 1;  // CLOSED
    case 0x08: return 8;  // CLOSE_WAIT
    case 0x09: return 10; // LAST_ACK
    case 0x0A: return 2;  // LISTEN
    case 0x0B: return 9;  // CLOSING
    default: return s;
    }
}

std::vector<LinuxProcesses::InodeRow> LinuxProcesses::parseTable(const std::string &text, bool tcp)
{
    std::vector<InodeRow> rows;
    std::size_t pos = text.find('\n'); // the heading
    // pos stays on the newline before the next line. A text with just the heading, or without a
    // newline, yields no rows.
    while (pos != std::string::npos && pos + 1 < text.size()) {
        const std::size_t start = pos + 1;
        pos = text.find('\n', start);
        const std::string line = text.substr(start, pos == std::string::npos ? std::string::npos : pos - start);
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
        char local[64] = {}, remote[64] = {}, txrx[64] = {}, trwhen[64] = {};
        unsigned sl = 0, st = 0, retr = 0, uid = 0, timeout = 0;
        unsigned long long inode = 0;
        // In "0: 0100007F:1F90 00000000:0000 0A ..." local becomes "0100007F:1F90" and st 0x0A.
        // The widths of 63 leave room for the terminator in the 64-byte buffers, and a line with
        // fewer than ten fields is dropped.
        if (std::sscanf(line.c_str(), " %u: %63s %63s %x %63s %63s %x %u %u %llu", &sl, local, remote, &st, txrx,
                        trwhen, &retr, &uid, &timeout, &inode) != 10)
            continue;
        const char *colon = std::strchr(local, ':');
        // An IPv4 address has 8 hex digits before the colon, an IPv6 one has 32.
        if (!colon || colon - local != 8)
            continue; // not an IPv4 row
        // Named: the end pointer points into it.
        const std::string hex(local, 8);
        char *end = nullptr;
        const unsigned long addr = std::strtoul(hex.c_str(), &end, 16);
        if (!end || *end)
            continue;
        InodeRow r;
        r.row.localAddr = std::uint32_t(addr); // the kernel prints the address as it lies in memory
        r.row.state = tcp ? mibState(st) : 0;
        r.inode = inode;
        rows.push_back(r);
    }
    return rows;
}

// A row whose owner is not found keeps pid 0, and that is still a success. False means just that
// the table text could not be read; *rows is then untouched.
bool LinuxProcesses::table(const char *name, bool tcp, std::vector<SocketRow> *rows)
{
    std::string text;
    if (!readFile(m_root + "/net/" + name, &text))
        return false;
    std::vector<InodeRow> parsed = parseTable(text, tcp);
    // Maps an inode to its index in parsed. Rows with inode 0, such as TIME_WAIT sockets, have no
    // owning descriptor and stay out, so they cannot match.
    std::unordered_map<std::uint64_t, std::size_t> byInode;
    byInode.reserve(parsed.size() * 2);
    for (std::size_t i = 0; i < parsed.size(); ++i)
        if (parsed[i].inode)
            byInode.emplace(parsed[i].inode, i);
    // inode -> pid through every process's descriptors.
    if (DIR *proc = ::opendir(m_root.c_str())) {
        char link[128];
        while (dirent *e = ::readdir(proc)) {
            if (!isPidName(e->d_name))
                continue;
            const std::string fdDir = m_root + "/" + e->d_name + "/fd";
            DIR *fds = ::opendir(fdDir.c_str());
            // The process may have ended since the listing, or belong to another user; its sockets
            // then stay without a pid.
            if (!fds)
                continue;
            const std::uint32_t pid = std::uint32_t(std::strtoul(e->d_name, nullptr, 10));
            while (dirent *f = ::readdir(fds)) {
                if (f->d_name[0] == '.')
                    continue;
                const ssize_t n = ::readlink((fdDir + "/" + f->d_name).c_str(), link, sizeof link - 1);
                // The prefix "socket:[" is 8 characters, so 9 is the least that leaves a digit
                // after it. From "socket:[12345]" strtoull reads 12345 and stops at the bracket.
                if (n < 9 || std::strncmp(link, "socket:[", 8) != 0)
                    continue;
                // readlink does not terminate its result; the buffer was offered one byte short to
                // leave room for this.
                link[n] = 0;
                const auto it = byInode.find(std::strtoull(link + 8, nullptr, 10));
                // Processes can share a socket, for example after a fork. The first one met in
                // directory order keeps it.
                if (it != byInode.end() && parsed[it->second].row.pid == 0)
                    parsed[it->second].row.pid = pid;
            }
            ::closedir(fds);
        }
        ::closedir(proc);
    }
    rows->clear();
    rows->reserve(parsed.size());
    for (const InodeRow &r : parsed)
        rows->push_back(r.row);
    return true;
}

bool LinuxProcesses::tcpTable(std::vector<SocketRow> *rows)
{
    return table("tcp", true, rows);
}

bool LinuxProcesses::udpTable(std::vector<SocketRow> *rows)
{
    return table("udp", false, rows);
}

bool LinuxProcesses::imagePath(std::uint32_t pid, std::string *path)
{
    char buffer[4096];
    // For a program file deleted while running, Linux appends " (deleted)" to this link, and the
    // text is passed on as it is.
    const ssize_t n = ::readlink((m_root + "/" + std::to_string(pid) + "/exe").c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) {
        path->clear();
        return false;
    }
    path->assign(buffer, std::size_t(n));
    return true;
}

std::int32_t LinuxProcesses::parentPid(std::uint32_t pid)
{
    std::string text;
    if (!readFile(m_root + "/" + std::to_string(pid) + "/stat", &text))
        return -1;
    // pid (comm) state ppid ...: comm may hold blanks and parentheses, so start after the last ')'.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    char state = 0;
    int ppid = -1;
    // From "42 (a) b) S 7 ..." the scan starts behind the last parenthesis and reads state S and
    // parent 7.
    if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid) != 2)
        return -1;
    return ppid;
}

bool LinuxProcesses::startTime(std::uint32_t pid, std::uint64_t *start)
{
    std::string text;
    if (!readFile(m_root + "/" + std::to_string(pid) + "/stat", &text))
        return false;
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return false;
    // After the name: state (field 3) ... starttime (field 22).
    std::size_t at = close + 1;
    // Each round skips the blanks and then one word, 19 words for fields 3 to 21, which leaves the
    // position at the blank before field 22.
    for (int field = 3; field < 22; ++field) {
        at = text.find_first_not_of(' ', at);
        at = at == std::string::npos ? at : text.find(' ', at);
        if (at == std::string::npos)
            return false;
    }
    unsigned long long ticks = 0;
    if (std::sscanf(text.c_str() + at, " %llu", &ticks) != 1)
        return false;
    *start = ticks;
    return true;
}

// The normal class and unknown values both end up at 0.
int LinuxProcesses::niceForClass(std::uint32_t cls)
{
    switch (cls) {
    case IDLE_PRIORITY_CLASS_: return 19;
    case BELOW_NORMAL_PRIORITY_CLASS_: return 5;
    case ABOVE_NORMAL_PRIORITY_CLASS_: return -5;
    case HIGH_PRIORITY_CLASS_: return -10;
    default: return 0;
    }
}

// Nice values set by others fall between the fixed ones, so each class covers a band: 14 is below
// normal, 2 normal, -7 above normal. The values of niceForClass map back to their own class. The
// -8 test must come before the -3 test, which would catch those values too.
std::uint32_t LinuxProcesses::classForNice(int nice)
{
    if (nice >= 15)
        return IDLE_PRIORITY_CLASS_;
    if (nice >= 3)
        return BELOW_NORMAL_PRIORITY_CLASS_;
    if (nice <= -8)
        return HIGH_PRIORITY_CLASS_;
    if (nice <= -3)
        return ABOVE_NORMAL_PRIORITY_CLASS_;
    return NORMAL_PRIORITY_CLASS_;
}

bool LinuxProcesses::priorityClass(std::uint32_t pid, std::uint32_t *cls)
{
    // -1 is also a valid nice value, so errno, cleared beforehand, is what tells a failure from
    // it.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, id_t(pid));
    if (nice == -1 && errno != 0)
        return false;
    *cls = classForNice(nice);
    return true;
}

bool LinuxProcesses::setPriorityClass(std::uint32_t pid, std::uint32_t cls)
{
    // Raising a priority, that is lowering the nice value, normally needs a privilege; without it
    // the call fails and this returns false.
    return ::setpriority(PRIO_PROCESS, id_t(pid), niceForClass(cls)) == 0;
}

bool ProcessesFake::tcpTable(std::vector<SocketRow> *rows)
{
    if (tcpFails)
        return false;
    *rows = tcp;
    return true;
}

bool ProcessesFake::udpTable(std::vector<SocketRow> *rows)
{
    if (udpFails)
        return false;
    *rows = udp;
    return true;
}

bool ProcessesFake::imagePath(std::uint32_t pid, std::string *path)
{
    // An entry with an empty path stands for a process that exists but does not open: its image
    // and class calls fail, while parent, package and start time still answer.
    const auto it = processes.find(pid);
    if (it == processes.end() || it->second.path.empty()) {
        path->clear();
        return false;
    }
    *path = it->second.path;
    return true;
}

std::int32_t ProcessesFake::parentPid(std::uint32_t pid)
{
    const auto it = processes.find(pid);
    return it == processes.end() ? -1 : it->second.parent;
}

bool ProcessesFake::packageName(std::uint32_t pid, std::string *name)
{
    const auto it = processes.find(pid);
    if (it == processes.end() || it->second.package.empty())
        return false;
    *name = it->second.package;
    return true;
}

bool ProcessesFake::priorityClass(std::uint32_t pid, std::uint32_t *cls)
{
    const auto it = processes.find(pid);
    if (it == processes.end() || it->second.path.empty())
        return false;
    *cls = it->second.cls;
    return true;
}

bool ProcessesFake::setPriorityClass(std::uint32_t pid, std::uint32_t cls)
{
    const auto it = processes.find(pid);
    if (it == processes.end() || it->second.path.empty() || it->second.refuseClass)
        return false;
    it->second.cls = cls;
    // Just accepted changes are recorded, in call order; refused ones leave no trace.
    classChanges.emplace_back(pid, cls);
    return true;
}

ProcessPort &processes()
{
    return *g_processPort;
}

// Null brings back the /proc port. The caller keeps ownership of the port it passes.
void setProcesses(ProcessPort *port)
{
    g_processPort = port ? port : &g_linuxProcesses;
}

bool ProcessesFake::startTime(std::uint32_t pid, std::uint64_t *start)
{
    const auto it = processes.find(pid);
    if (it == processes.end())
        return false;
    *start = it->second.start;
    return true;
}

} // namespace platform::acc
