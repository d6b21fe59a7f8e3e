#pragma once
// The process port: the IPv4 socket tables with their owning processes (GetExtendedTcpTable /
// GetExtendedUdpTable), and what the collector asks of a process (image path, parent, package
// name, CPU priority class). LinuxProcesses reads /proc (a root that tests can replace);
// ProcessesFake is scripted.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform::acc {

struct SocketRow
{
    std::uint32_t localAddr = 0; // network order: the first byte in memory is the first octet
    std::uint32_t state = 0;     // MIB_TCP_STATE (TCP); 0 for UDP
    std::uint32_t pid = 0;
};

// Windows priority classes.
enum PriorityClass : std::uint32_t {
    IDLE_PRIORITY_CLASS_ = 0x40,
    BELOW_NORMAL_PRIORITY_CLASS_ = 0x4000,
    NORMAL_PRIORITY_CLASS_ = 0x20,
    ABOVE_NORMAL_PRIORITY_CLASS_ = 0x8000,
    HIGH_PRIORITY_CLASS_ = 0x80,
};

class ProcessPort
{
public:
    virtual ~ProcessPort() = default;
    // False when the table cannot be read (the scan then skips it).
    virtual bool tcpTable(std::vector<SocketRow> *rows) = 0;
    virtual bool udpTable(std::vector<SocketRow> *rows) = 0;
    // The image's full path; false when the process does not open.
    virtual bool imagePath(std::uint32_t pid, std::string *path) = 0;
    // -1 on failure.
    virtual std::int32_t parentPid(std::uint32_t pid) = 0;
    // Store packages exist only in fakes.
    virtual bool packageName(std::uint32_t pid, std::string *name) = 0;
    virtual bool priorityClass(std::uint32_t pid, std::uint32_t *cls) = 0;
    virtual bool setPriorityClass(std::uint32_t pid, std::uint32_t cls) = 0;
    // When the process started (any unit, the same for the run): with the pid it names one
    // process, as an id alone does not once it is reused. False when there is no such process.
    virtual bool startTime(std::uint32_t pid, std::uint64_t *start) = 0;
};

class LinuxProcesses : public ProcessPort
{
public:
    explicit LinuxProcesses(std::string procRoot = "/proc") : m_root(std::move(procRoot)) {}

    bool tcpTable(std::vector<SocketRow> *rows) override;
    bool udpTable(std::vector<SocketRow> *rows) override;
    bool imagePath(std::uint32_t pid, std::string *path) override;
    std::int32_t parentPid(std::uint32_t pid) override;
    bool packageName(std::uint32_t, std::string *) override { return false; }
    bool priorityClass(std::uint32_t pid, std::uint32_t *cls) override;
    bool setPriorityClass(std::uint32_t pid, std::uint32_t cls) override;
    // Field 22 of /proc/<pid>/stat (clock ticks after boot).
    bool startTime(std::uint32_t pid, std::uint64_t *start) override;

    // One /proc/net/tcp or udp text: rows with the inode of each socket.
    struct InodeRow
    {
        SocketRow row;
        std::uint64_t inode = 0;
    };
    static std::vector<InodeRow> parseTable(const std::string &text, bool tcp);
    // Linux TCP state number -> MIB_TCP_STATE.
    static std::uint32_t mibState(unsigned linuxState);
    // Priority class <-> nice value (+5, 0, -5, -10; idle +19).
    static int niceForClass(std::uint32_t cls);
    static std::uint32_t classForNice(int nice);

private:
    bool table(const char *name, bool tcp, std::vector<SocketRow> *rows);
    std::string m_root;
};

class ProcessesFake : public ProcessPort
{
public:
    struct Process
    {
        std::string path; // "" = does not open
        std::int32_t parent = -1;
        std::string package;
        std::uint32_t cls = NORMAL_PRIORITY_CLASS_;
        bool refuseClass = false;
        std::uint64_t start = 1;
    };
    std::vector<SocketRow> tcp, udp;
    bool tcpFails = false, udpFails = false;
    std::map<std::uint32_t, Process> processes;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> classChanges;

    bool tcpTable(std::vector<SocketRow> *rows) override;
    bool udpTable(std::vector<SocketRow> *rows) override;
    bool imagePath(std::uint32_t pid, std::string *path) override;
    std::int32_t parentPid(std::uint32_t pid) override;
    bool packageName(std::uint32_t pid, std::string *name) override;
    bool priorityClass(std::uint32_t pid, std::uint32_t *cls) override;
    bool setPriorityClass(std::uint32_t pid, std::uint32_t cls) override;
    bool startTime(std::uint32_t pid, std::uint64_t *start) override;

    // An IPv4 address a.b.c.d in network order.
    static std::uint32_t ipv4(unsigned a, unsigned b, unsigned c, unsigned d)
    {
        return a | b << 8 | c << 16 | std::uint32_t(d) << 24;
    }
};

ProcessPort &processes();
void setProcesses(ProcessPort *port);

} // namespace platform::acc
