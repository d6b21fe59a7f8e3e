/*
 * Keeps a Windows-style registry in one text file per hive, with case-insensitive key and value
 * names. A read loads and parses the whole file into a tree of Nodes, looks up the path and drops
 * the tree; it takes no lock, because writers replace the file by rename and a reader sees either
 * the old or the new one. A write takes WriteLock, loads the hive, changes the tree, raises the
 * generation and writes a complete new file. A hive file that does not exist counts as an empty
 * hive, while one that fails to parse is reported and never overwritten. Names are UTF-8 in memory
 * and on disk, and value data is raw bytes, with text held as UTF-16LE.
 */
#include "Registry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Path below the current-user hive for which the store can answer "AppData" without any stored
// data; see isShellFoldersAppData.
const char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

namespace {

// First line of a hive file. parse compares it exactly, so changing this text makes existing files
// count as damaged.
const char kMagic[] = "KORVANE-REGISTRY 1";
// Both limits count UTF-16 units, not UTF-8 bytes, so a character above U+FFFF uses up two.
const std::size_t kMaxKeyNameUnits = 255;
const std::size_t kMaxValueNameUnits = 16383;

// ---- UTF-8 / UTF-16 ---------------------------------------------------------------------------

std::vector<char32_t> decodeUtf8(const std::string &s)
{
    std::vector<char32_t> out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        // The lead byte gives the top bits and the number of continuation bytes, and each of those
        // adds six bits. E2 82 AC starts with 0x02, grows to 0x82 and ends as 0x20AC.
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Checked before the loop so that a sequence cut off by the end of the string is not read
        // past it.
        bool ok = i + static_cast<std::size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        // Indexed by the number of continuation bytes: the smallest code point that needs that
        // length. C1 81 decodes to 0x41, which is below 0x80, so this overlong form is refused, as
        // are surrogates and values above 0x10FFFF.
        const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Just the lead byte is skipped, so a valid character right after a broken sequence is
            // still decoded.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += 1 + extra;
    }
    return out;
}

// Expects a code point of at most 0x10FFFF and does not check it. 0xE9 takes the two-byte branch:
// 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// ---- case-insensitive names ---------------------------------------------------------------------

char32_t foldChar(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // 0xD7 is the multiplication sign, which sits among the capital letters but has no lower case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c | 1; // upper case even, lower case odd
    // In these blocks the pairs start on an odd code, the reverse of the blocks above: 0x139
    // becomes 0x13A, and 0x13A stays.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c + 1 : c; // upper case odd, lower case even
    // The lower case of this letter lies in the Latin-1 block, outside the pair pattern, so both
    // ranges around it leave it out.
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 32;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    // These Cyrillic capitals lie 80 below their small letters, not 32: 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if (c >= 0xFF21 && c <= 0xFF3A)
        return c + 32;
    return c;
}

// Builds the comparison form of a name. It is the key of Node::children and the basis of
// regNamesEqual and findValue, so a change to the folding affects all three together. The result
// is for comparing and is not stored as the name.
std::string foldName(const std::string &name)
{
    std::string out;
    out.reserve(name.size());
    for (char32_t cp : decodeUtf8(name))
        appendUtf8(out, foldChar(cp));
    return out;
}

// Empty parts are dropped, so "\A\\B\" gives the same two parts as "A\B". An empty path, or one of
// backslashes alone, gives no parts, which stands for the hive's root.
std::vector<std::string> splitPath(const std::string &path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

bool samePath(const std::vector<std::string> &a, const std::vector<std::string> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!regNamesEqual(a[i], b[i]))
            return false;
    }
    return true;
}

// ---- the tree ---------------------------------------------------------------------------------

struct Node
{
    // Spelling given when the key was created; the folded form is held as the map key in the
    // parent. It stays empty for the root.
    std::string name;
    // Kept in creation order, with names unique when folded. setValue, applyBatchOp and parse keep
    // this up by calling findValue before they append.
    std::vector<RegNamedValue> values;
    std::map<std::string, std::unique_ptr<Node>> children; // by folded name
};

struct Hive
{
    // Raised by one for a write that changes the hive, and saved in the file, so other processes
    // can notice changes. A hive without a file starts at 0.
    std::uint64_t generation = 0;
    Node root;
};

// An empty parts list returns the root itself, so the root is found even in a hive that has no
// file yet. The pointer belongs to the tree under root.
Node *findKey(Node &root, const std::vector<std::string> &parts)
{
    Node *node = &root;
    for (const std::string &part : parts) {
        auto it = node->children.find(foldName(part));
        if (it == node->children.end())
            return nullptr;
        node = it->second.get();
    }
    return node;
}

// Walks the path and adds the levels that are missing. With "A" present, "A\B\C" adds B and C and
// sets *created; when the whole path exists, *created is left as it was, so the caller must set it
// to false first.
Node *makeKey(Node &root, const std::vector<std::string> &parts, bool *created)
{
    Node *node = &root;
    for (const std::string &part : parts) {
        // operator[] inserts an empty slot for an unknown name, which the next test fills at once.
        // Holding a reference avoids a second lookup. An existing key keeps its first spelling.
        std::unique_ptr<Node> &slot = node->children[foldName(part)];
        if (!slot) {
            slot = std::make_unique<Node>();
            slot->name = part;
            if (created)
                *created = true;
        }
        node = slot.get();
    }
    return node;
}

// A linear search that folds names as it goes, since values are held in a vector to keep their
// order. An empty name finds the value whose own name is empty. The iterator is valid until the
// vector is next changed.
std::vector<RegNamedValue>::iterator findValue(Node &node, const std::string &name)
{
    const std::string folded = foldName(name);
    for (auto it = node.values.begin(); it != node.values.end(); ++it) {
        if (foldName(it->name) == folded)
            return it;
    }
    return node.values.end();
}

// ---- text format ------------------------------------------------------------------------------

const char kHex[] = "0123456789ABCDEF";

// Makes a name fit one space-separated field: "My Key" becomes "My%20Key". "@" must be escaped
// because a lone "@" stands for the empty value name, "\" because it separates path parts, and "%"
// because it starts an escape. Bytes from 0x80 up pass through unchanged.
std::string escapeName(const std::string &name)
{
    std::string out;
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x21 || c == '%' || c == '@' || c == '\\' || c == 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reverses escapeName, and is strict: a raw character that escapeName would have escaped makes the
// text invalid, apart from the "%" that opens an escape. *out may hold part of the name when this
// returns false.
bool unescapeName(const std::string &text, std::string *out)
{
    out->clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c < 0x21 || c == '@' || c == '\\' || c == 0x7F)
                return false;
            *out += text[i];
            continue;
        }
        // Both digits must lie inside the text: in "a%2" the "%" is at 1 and 1 + 2 reaches the
        // size 3, so it is refused.
        if (i + 2 >= text.size())
            return false;
        const int hi = hexDigit(text[i + 1]);
        const int lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        *out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// Empty data is written as "-", because an empty field could not be told from a stray space, and
// parseHex refuses it. The bytes 0A FF give "0AFF".
std::string hexBytes(const std::vector<std::uint8_t> &data)
{
    if (data.empty())
        return "-";
    std::string out;
    out.reserve(data.size() * 2);
    for (std::uint8_t b : data) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

bool parseHex(const std::string &text, std::vector<std::uint8_t> *data)
{
    data->clear();
    if (text == "-")
        return true;
    // Empty text and an odd number of digits are damage, not data; the pairwise loop below also
    // relies on the even length.
    if (text.empty() || text.size() % 2)
        return false;
    data->reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = hexDigit(text[i]);
        const int lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        data->push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

// Reads plain decimal digits, without sign or spaces, and leaves *value alone on failure. Twenty
// digits are enough for the largest 64-bit number.
bool parseNumber(const std::string &text, std::uint64_t *value)
{
    if (text.empty() || text.size() > 20)
        return false;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        const std::uint64_t next = v * 10 + static_cast<std::uint64_t>(c - '0');
        // Detects wrap-around: when v * 10 plus the digit passes 2^64, the wrapped result divided
        // by 10 no longer gives v. 18446744073709551616 wraps to 0 at its last digit and is
        // refused.
        if (next / 10 != v)
            return false;
        v = next;
    }
    *value = v;
    return true;
}

// Writes a key, its values and then its sub-keys, each under its full path. This order matters to
// parse, which attaches value lines to the last key line before them. Keys without values get a
// line too, or they would be lost on reload.
void writeKey(std::string &out, const Node &node, const std::string &path)
{
    out += "key ";
    // The root's path is held as empty so that children become "\A" and not "\\A"; it is spelled
    // "\" just for its own line.
    out += path.empty() ? std::string("\\") : path;
    out += '\n';
    for (const RegNamedValue &v : node.values) {
        out += "value ";
        out += v.name.empty() ? std::string("@") : escapeName(v.name);
        out += ' ';
        out += std::to_string(v.value.type);
        out += ' ';
        out += hexBytes(v.value.data);
        out += '\n';
    }
    for (const auto &child : node.children)
        writeKey(out, *child.second, path + "\\" + escapeName(child.second->name));
}

// The closing "end" line lets parse tell a complete file from one cut off at a line boundary.
std::string serialize(const Hive &hive)
{
    std::string out = kMagic;
    out += "\ngeneration " + std::to_string(hive.generation) + "\n";
    writeKey(out, hive.root, std::string());
    out += "end\n";
    return out;
}

// Empty fields are kept: "a  b" with two spaces gives three fields and a trailing space adds an
// empty last one. parse depends on this to refuse lines with extra spaces by their field count.
std::vector<std::string> splitFields(const std::string &line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t space = line.find(' ', start);
        if (space == std::string::npos) {
            fields.push_back(line.substr(start));
            break;
        }
        fields.push_back(line.substr(start, space - start));
        start = space + 1;
    }
    return fields;
}

// Accepts just the layout that serialize produces, and gives up at the first thing that does not
// fit. *hive may be partly filled by then, so a caller must drop it when this returns false.
bool parse(const std::string &text, Hive *hive)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos)
            return false; // truncated: every line ends with a line feed
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    // The smallest valid file has four lines: the magic text, the generation, the root key and
    // "end".
    if (lines.size() < 4 || lines[0] != kMagic || lines.back() != "end")
        return false;
    const std::vector<std::string> gen = splitFields(lines[1]);
    if (gen.size() != 2 || gen[0] != "generation" || !parseNumber(gen[1], &hive->generation))
        return false;
    // Key that the following value lines belong to. While it is null, a value line is refused,
    // since it has no owner.
    Node *current = nullptr;
    // Starts after the two header lines and stops before "end", so a second "end" inside the file
    // is refused as an unknown line.
    for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
        const std::vector<std::string> f = splitFields(lines[i]);
        if (f.size() == 2 && f[0] == "key") {
            if (f[1].empty() || f[1][0] != '\\')
                return false;
            std::vector<std::string> parts;
            // Begins after the leading backslash. For "\A\B" the parts are taken from 1 and from
            // 3; for the root's "\" the loop does not run and parts stays empty.
            std::size_t pos = 1;
            while (pos < f[1].size()) {
                std::size_t end = f[1].find('\\', pos);
                if (end == std::string::npos)
                    end = f[1].size();
                std::string name;
                if (end == pos || !unescapeName(f[1].substr(pos, end - pos), &name))
                    return false;
                parts.push_back(name);
                pos = end + 1;
            }
            // A trailing backslash leaves the loop without an empty part being seen, so it needs a
            // test of its own. The size check lets the root's "\" through.
            if (f[1].size() > 1 && f[1].back() == '\\')
                return false;
            current = makeKey(hive->root, parts, nullptr);
        } else if (f.size() == 4 && f[0] == "value" && current) {
            RegNamedValue v;
            std::uint64_t type = 0;
            // "@" is the one spelling of the empty name; an empty field is refused, so a value
            // name has a single written form for it.
            if (f[1] != "@" && (!unescapeName(f[1], &v.name) || v.name.empty()))
                return false;
            if (!parseNumber(f[2], &type) || type > 0xFFFFFFFFu || !parseHex(f[3], &v.value.data))
                return false;
            v.value.type = static_cast<std::uint32_t>(type);
            // Two names that fold alike, such as "Size" and "SIZE", are damage: findValue would
            // reach just the first of them.
            auto it = findValue(*current, v.name);
            if (it != current->values.end())
                return false;
            current->values.push_back(std::move(v));
        } else {
            return false;
        }
    }
    return true;
}

// ---- files ------------------------------------------------------------------------------------

std::mutex &processMutex()
{
    static std::mutex m;
    return m;
}

// Creates the missing levels one by one, from the top down. For "/a/b" the search starts at 1, so
// the paths tried are "/a" and "/a/b". New folders get mode 0700, and existing ones keep theirs.
bool makeDirectories(const std::string &dir)
{
    if (dir.empty())
        return false;
    std::string path;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = dir.find('/', pos + 1);
        path = dir.substr(0, pos);
        if (path.empty())
            continue;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is accepted above for a plain file as well, so this last check makes sure that the
    // path really is a folder.
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads the whole file; *missing when it does not exist.
bool readFile(const std::string &file, std::string *content, bool *missing)
{
    *missing = false;
    content->clear();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *missing = (errno == ENOENT || errno == ENOTDIR);
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal can interrupt the read before it delivers data; that is no failure, so the read
        // is repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        content->append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

// write may take fewer bytes than asked for, so the loop goes on from where the last call stopped.
// A return of 0 counts as failure, which also prevents an endless loop.
bool writeAll(int fd, const std::string &data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// New file, flushed, renamed over the old one, then the folder entry flushed.
bool replaceFile(const std::string &dir, const std::string &file, const std::string &data)
{
    // The name is fixed, so two writers would spoil each other's file; callers must hold
    // WriteLock. It lies in the same folder as the target because rename cannot cross file
    // systems.
    const std::string temp = file + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The data must be on disk before the rename. Otherwise a crash could leave the new name
    // pointing at an empty or partial file.
    const bool written = writeAll(fd, data) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Flushing the folder makes the rename itself survive a crash. A failure here is ignored,
    // since the new file is already in place.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// Keeps out other writers for its lifetime: the mutex covers threads of this process and flock
// covers other processes. The folder must already exist. Neither lock can be taken twice, so code
// that holds one must not call another writing method of the store.
class WriteLock
{
public:
    explicit WriteLock(const std::string &dir)
        : m_guard(processMutex())
    {
        // A separate file is locked because the hive file is replaced by rename: a lock on the old
        // file would not hold back a writer that opens the new one. The file is left in place
        // afterwards.
        m_fd = ::open((dir + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~WriteLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    bool locked() const { return m_fd >= 0; }

private:
    // Declared before m_fd and released after the destructor body, so the file lock is given up
    // before the next thread of this process gets in.
    std::lock_guard<std::mutex> m_guard;
    // -1 means that the lock was not obtained. The constructor does not throw for that, so callers
    // must ask locked() before they change anything.
    int m_fd = -1;
};

// A missing file is Ok and leaves *hive as passed in, so callers hand over a fresh Hive. Any other
// read failure is IoError, so an unreadable file is not taken for an empty hive and then
// overwritten.
RegResult loadHive(const std::string &file, Hive *hive)
{
    std::string content;
    bool missing = false;
    if (!readFile(file, &content, &missing))
        return missing ? RegResult::Ok : RegResult::IoError;
    return parse(content, hive) ? RegResult::Ok : RegResult::StoreCorrupt;
}

bool nameTooLong(const std::string &name, std::size_t maxUnits)
{
    return utf8ToUtf16(name).size() > maxUnits;
}

// Decides whether the built-in AppData value applies. With name null just the key is tested, which
// makes the key appear to exist even when it is not stored.
bool isShellFoldersAppData(RegHive hive, const std::vector<std::string> &parts, const std::string *name)
{
    if (hive != RegHive::CurrentUser || !samePath(parts, splitPath(kShellFoldersKey)))
        return false;
    return !name || regNamesEqual(*name, "AppData");
}

std::string envValue(const char *name)
{
    const char *v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string homeDirectory()
{
    std::string home = envValue("HOME");
    // The account database is asked just when HOME is unset or empty.
    if (home.empty()) {
        if (const passwd *pw = ::getpwuid(::getuid()))
            home = pw->pw_dir ? pw->pw_dir : "";
    }
    // Trailing slashes go so that callers can append "/.config" and the like; a home of "/" keeps
    // its single slash.
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home;
}

} // namespace

// ---- public helpers ---------------------------------------------------------------------------

const char *regResultText(RegResult result)
{
    switch (result) {
    case RegResult::Ok: return "ok";
    case RegResult::KeyNotFound: return "key not found";
    case RegResult::ValueNotFound: return "value not found";
    case RegResult::WrongType: return "value of another type";
    case RegResult::HasSubKeys: return "key has sub-keys";
    case RegResult::InvalidArgument: return "invalid argument";
    case RegResult::StoreCorrupt: return "registry file is damaged";
    case RegResult::IoError: return "registry file cannot be read or written";
    }
    return "unknown";
}

// The name is also part of the hive's file name through hiveFile, so changing it would make
// existing files unreachable.
const char *regHiveName(RegHive hive)
{
    return hive == RegHive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// Comparing the bytes first saves the decoding when both spellings are identical.
bool regNamesEqual(const std::string &a, const std::string &b)
{
    return a == b || foldName(a) == foldName(b);
}

std::string xdgDataHome()
{
    const std::string xdg = envValue("XDG_DATA_HOME");
    // A relative path is ignored, as the XDG base directory specification asks, and the default
    // under the home folder is used.
    if (!xdg.empty() && xdg[0] == '/')
        return xdg;
    return homeDirectory() + "/.local/share";
}

std::u16string utf8ToUtf16(const std::string &utf8)
{
    std::u16string out;
    for (char32_t cp : decodeUtf8(utf8)) {
        if (cp >= 0x10000) {
            // The 20 bits left after the subtraction are split into two halves of ten. 0x1F600
            // leaves 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string utf16ToUtf8(const std::u16string &utf16)
{
    std::string out;
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        // A high surrogate counts just with a low one right after it; the pair is joined and the
        // extra unit skipped. A surrogate on its own becomes U+FFFD, because UTF-8 has no valid
        // form for it.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00
            && utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        appendUtf8(out, cp);
    }
    return out;
}

// ---- RegValue ---------------------------------------------------------------------------------

RegValue RegValue::fromUtf16(const std::u16string &text, std::uint32_t type)
{
    RegValue v;
    v.type = type;
    v.data.reserve((text.size() + 1) * 2);
    for (char16_t c : text) {
        v.data.push_back(static_cast<std::uint8_t>(c & 0xFF));
        v.data.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    v.data.push_back(0);
    v.data.push_back(0);
    return v;
}

RegValue RegValue::fromString(const std::string &utf8, std::uint32_t type)
{
    return fromUtf16(utf8ToUtf16(utf8), type);
}

// Each string gets its own zero, and one more closes the list: "a", "b" is stored as a 0 b 0 0. An
// empty string inside the list would look like that closing zero, and toMultiString would stop
// there.
RegValue RegValue::fromMultiString(const std::vector<std::string> &utf8Strings)
{
    std::u16string all;
    for (const std::string &s : utf8Strings) {
        all += utf8ToUtf16(s);
        all += char16_t(0);
    }
    return fromUtf16(all, REG_MULTI_SZ); // the final terminator ends the list
}

// Lowest byte first: 0x12345678 is stored as 78 56 34 12. toDword rebuilds it from the last byte
// back to the first.
RegValue RegValue::fromDword(std::uint32_t value)
{
    RegValue v;
    v.type = REG_DWORD;
    for (int i = 0; i < 4; ++i)
        v.data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return v;
}

RegValue RegValue::fromQword(std::uint64_t value)
{
    RegValue v;
    v.type = REG_QWORD;
    for (int i = 0; i < 8; ++i)
        v.data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return v;
}

RegValue RegValue::fromBinary(const void *bytes, std::size_t size, std::uint32_t type)
{
    RegValue v;
    v.type = type;
    const auto *p = static_cast<const std::uint8_t *>(bytes);
    // With size 0 the pointer is not used at all, so it may be null.
    if (size)
        v.data.assign(p, p + size);
    return v;
}

std::u16string RegValue::toUtf16() const
{
    std::u16string out;
    // The bound leaves out an odd last byte. Text without a terminator is read up to the end of
    // the data, and the type is not looked at.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0)
            break;
        out += c;
    }
    return out;
}

std::string RegValue::toString() const
{
    return utf16ToUtf8(toUtf16());
}

std::vector<std::string> RegValue::toMultiString() const
{
    std::vector<std::string> out;
    std::u16string current;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c != 0) {
            current += c;
            continue;
        }
        // A zero with nothing collected before it is the end of the list; whatever follows is
        // ignored.
        if (current.empty())
            return out;
        out.push_back(utf16ToUtf8(current));
        current.clear();
    }
    if (!current.empty())
        out.push_back(utf16ToUtf8(current)); // a list without its terminators
    return out;
}

bool RegValue::toDword(std::uint32_t *value) const
{
    // Both type and length must match: four bytes stored as REG_BINARY are refused. *value stays
    // untouched on failure, and a null value turns the call into a mere test.
    if (type != REG_DWORD || data.size() != 4)
        return false;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | data[static_cast<std::size_t>(i)];
    if (value)
        *value = v;
    return true;
}

bool RegValue::toQword(std::uint64_t *value) const
{
    if (type != REG_QWORD || data.size() != 8)
        return false;
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | data[static_cast<std::size_t>(i)];
    if (value)
        *value = v;
    return true;
}

// ---- RegistryStore ----------------------------------------------------------------------------

namespace {

// Read-modify-write of one hive under the write lock. The change returns Ok and sets *changed
// when the hive must be written.
RegResult modifyHive(const std::string &dir, const std::string &file,
                     const std::function<RegResult(Node &root, bool *changed)> &change)
{
    // The folder has to exist before WriteLock can create its lock file there. This also means
    // that a delete on a store not yet used creates the folder.
    if (!makeDirectories(dir))
        return RegResult::IoError;
    WriteLock lock(dir);
    if (!lock.locked())
        return RegResult::IoError;
    Hive hive;
    // Loading happens after the lock is taken. Loading earlier would let another process write in
    // between, and its change would be lost when this copy is saved.
    const RegResult loaded = loadHive(file, &hive);
    if (loaded != RegResult::Ok)
        return loaded;
    bool changed = false;
    const RegResult result = change(hive.root, &changed);
    // On an error, or when nothing changed, the loaded tree is simply dropped: the file stays as
    // it is and the generation does not move, so pollers see no false change.
    if (result != RegResult::Ok || !changed)
        return result;
    ++hive.generation;
    return replaceFile(dir, file, serialize(hive)) ? RegResult::Ok : RegResult::IoError;
}

} // namespace

// The other factories build on this one and then set their own kind. Nothing is checked here;
// applyBatch does that before it touches a file.
RegBatchOp RegBatchOp::createKey(RegHive hive, std::string keyPath)
{
    RegBatchOp op;
    op.kind = CreateKey;
    op.hive = hive;
    op.keyPath = std::move(keyPath);
    return op;
}

RegBatchOp RegBatchOp::deleteTree(RegHive hive, std::string keyPath)
{
    RegBatchOp op = createKey(hive, std::move(keyPath));
    op.kind = DeleteTree;
    return op;
}

RegBatchOp RegBatchOp::setValue(RegHive hive, std::string keyPath, std::string name, RegValue value)
{
    RegBatchOp op = createKey(hive, std::move(keyPath));
    op.kind = SetValue;
    op.name = std::move(name);
    op.value = std::move(value);
    return op;
}

RegBatchOp RegBatchOp::deleteValue(RegHive hive, std::string keyPath, std::string name)
{
    RegBatchOp op = createKey(hive, std::move(keyPath));
    op.kind = DeleteValue;
    op.name = std::move(name);
    return op;
}

RegistryStore::RegistryStore()
    : m_directory(defaultDirectory())
{
}

RegistryStore::RegistryStore(std::string directory)
    : m_directory(std::move(directory))
{
    while (m_directory.size() > 1 && m_directory.back() == '/')
        m_directory.pop_back();
}

// KORVANE_REGISTRY_DIR is used as given and may be relative, while XDG_CONFIG_HOME counts just
// when it is absolute. Trailing slashes are removed, but a lone "/" is kept.
std::string RegistryStore::defaultDirectory()
{
    std::string dir = envValue("KORVANE_REGISTRY_DIR");
    if (dir.empty()) {
        std::string config = envValue("XDG_CONFIG_HOME");
        if (config.empty() || config[0] != '/')
            config = homeDirectory() + "/.config";
        dir = config + "/korvane/registry";
    }
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

std::string RegistryStore::hiveFile(RegHive hive) const
{
    return m_directory + "/" + regHiveName(hive) + ".reg";
}

RegResult RegistryStore::openKey(RegHive hive, const std::string &keyPath) const
{
    Hive h;
    const RegResult loaded = loadHive(hiveFile(hive), &h);
    if (loaded != RegResult::Ok)
        return loaded;
    const std::vector<std::string> parts = splitPath(keyPath);
    // An empty path finds the root, so this returns Ok for it even when the hive has no file yet.
    if (findKey(h.root, parts) || isShellFoldersAppData(hive, parts, nullptr))
        return RegResult::Ok;
    return RegResult::KeyNotFound;
}

RegResult RegistryStore::createKey(RegHive hive, const std::string &keyPath, bool *created)
{
    if (created)
        *created = false;
    const std::vector<std::string> parts = splitPath(keyPath);
    // Lengths are checked before modifyHive, so a bad name leaves the disk untouched and does not
    // wait for the lock.
    for (const std::string &part : parts) {
        if (nameTooLong(part, kMaxKeyNameUnits))
            return RegResult::InvalidArgument;
    }
    return modifyHive(m_directory, hiveFile(hive), [&](Node &root, bool *changed) {
        // makeKey sets *changed just when it adds a level, so creating a key that already exists
        // succeeds without a write.
        makeKey(root, parts, changed);
        if (created)
            *created = *changed;
        return RegResult::Ok;
    });
}

RegResult RegistryStore::queryValue(RegHive hive, const std::string &keyPath,
                                    const std::string &name, RegValue *value) const
{
    Hive h;
    const RegResult loaded = loadHive(hiveFile(hive), &h);
    if (loaded != RegResult::Ok)
        return loaded;
    const std::vector<std::string> parts = splitPath(keyPath);
    RegResult result = RegResult::KeyNotFound;
    // A stored value comes first, so an AppData value that was set explicitly overrides the
    // built-in one below.
    if (Node *node = findKey(h.root, parts)) {
        auto it = findValue(*node, name);
        if (it != node->values.end()) {
            if (value)
                *value = it->value;
            return RegResult::Ok;
        }
        result = RegResult::ValueNotFound;
    }
    // Reached both when the key is missing and when it exists without this value. The answer is
    // worked out from the environment at each query and is not saved.
    if (isShellFoldersAppData(hive, parts, &name)) {
        if (value)
            *value = RegValue::fromString(xdgDataHome());
        return RegResult::Ok;
    }
    return result;
}

RegResult RegistryStore::setValue(RegHive hive, const std::string &keyPath, const std::string &name,
                                  const RegValue &value)
{
    const std::vector<std::string> parts = splitPath(keyPath);
    for (const std::string &part : parts) {
        if (nameTooLong(part, kMaxKeyNameUnits))
            return RegResult::InvalidArgument;
    }
    if (nameTooLong(name, kMaxValueNameUnits))
        return RegResult::InvalidArgument;
    return modifyHive(m_directory, hiveFile(hive), [&](Node &root, bool *changed) {
        // A missing key is created on the way. The value is then marked as changed even if it
        // equals the old one, so each successful call raises the generation.
        Node *node = makeKey(root, parts, nullptr);
        auto it = findValue(*node, name);
        if (it != node->values.end())
            it->value = value; // the name keeps the case it was created with
        else
            node->values.push_back(RegNamedValue{name, value});
        *changed = true;
        return RegResult::Ok;
    });
}

RegResult RegistryStore::deleteValue(RegHive hive, const std::string &keyPath, const std::string &name)
{
    const std::vector<std::string> parts = splitPath(keyPath);
    return modifyHive(m_directory, hiveFile(hive), [&](Node &root, bool *changed) {
        // findKey is used rather than makeKey, so deleting from a missing key does not create it.
        Node *node = findKey(root, parts);
        if (!node)
            return RegResult::KeyNotFound;
        auto it = findValue(*node, name);
        if (it == node->values.end())
            return RegResult::ValueNotFound;
        node->values.erase(it);
        *changed = true;
        return RegResult::Ok;
    });
}

RegResult RegistryStore::deleteKey(RegHive hive, const std::string &keyPath)
{
    const std::vector<std::string> parts = splitPath(keyPath);
    // The root has no parent to be erased from, and taking parts.end() - 1 below needs at least
    // one part.
    if (parts.empty())
        return RegResult::InvalidArgument;
    return modifyHive(m_directory, hiveFile(hive), [&](Node &root, bool *changed) {
        const std::vector<std::string> parentParts(parts.begin(), parts.end() - 1);
        Node *parent = findKey(root, parentParts);
        if (!parent)
            return RegResult::KeyNotFound;
        auto it = parent->children.find(foldName(parts.back()));
        if (it == parent->children.end())
            return RegResult::KeyNotFound;
        // Refuses a key that still has sub-keys, although its values go with it; deleteTree is the
        // call that removes both.
        if (!it->second->children.empty())
            return RegResult::HasSubKeys;
        parent->children.erase(it);
        *changed = true;
        return RegResult::Ok;
    });
}

RegResult RegistryStore::deleteTree(RegHive hive, const std::string &keyPath)
{
    const std::vector<std::string> parts = splitPath(keyPath);
    if (parts.empty())
        return RegResult::InvalidArgument;
    return modifyHive(m_directory, hiveFile(hive), [&](Node &root, bool *changed) {
        const std::vector<std::string> parentParts(parts.begin(), parts.end() - 1);
        Node *parent = findKey(root, parentParts);
        // Short-circuiting keeps erase from running on a null parent. erase returns the number of
        // entries removed, so 0 means that the key was not there.
        if (!parent || !parent->children.erase(foldName(parts.back())))
            return RegResult::KeyNotFound;
        *changed = true;
        return RegResult::Ok;
    });
}

RegResult RegistryStore::enumSubKeys(RegHive hive, const std::string &keyPath,
                                     std::vector<std::string> *names) const
{
    if (names)
        names->clear();
    Hive h;
    const RegResult loaded = loadHive(hiveFile(hive), &h);
    if (loaded != RegResult::Ok)
        return loaded;
    const std::vector<std::string> parts = splitPath(keyPath);
    Node *node = findKey(h.root, parts);
    // An unstored Shell Folders key is reported as present but empty, which agrees with openKey.
    // The built-in AppData value is not listed by enumValues either.
    if (!node)
        return isShellFoldersAppData(hive, parts, nullptr) ? RegResult::Ok : RegResult::KeyNotFound;
    if (names) {
        // The map is ordered by folded name, so the names come out sorted without regard to case,
        // in their original spelling.
        for (const auto &child : node->children)
            names->push_back(child.second->name);
    }
    return RegResult::Ok;
}

RegResult RegistryStore::enumValues(RegHive hive, const std::string &keyPath,
                                    std::vector<RegNamedValue> *values) const
{
    if (values)
        values->clear();
    Hive h;
    const RegResult loaded = loadHive(hiveFile(hive), &h);
    if (loaded != RegResult::Ok)
        return loaded;
    const std::vector<std::string> parts = splitPath(keyPath);
    Node *node = findKey(h.root, parts);
    if (!node)
        return isShellFoldersAppData(hive, parts, nullptr) ? RegResult::Ok : RegResult::KeyNotFound;
    if (values)
        *values = node->values;
    return RegResult::Ok;
}

namespace {

// Checks what can be judged without loading a hive. DeleteTree with an empty path must be refused
// here, because applyBatchOp takes the last part without testing for it.
RegResult checkBatchOp(const RegBatchOp &op)
{
    const std::vector<std::string> parts = splitPath(op.keyPath);
    for (const std::string &part : parts) {
        if (nameTooLong(part, kMaxKeyNameUnits))
            return RegResult::InvalidArgument;
    }
    if (op.kind == RegBatchOp::DeleteTree && parts.empty())
        return RegResult::InvalidArgument;
    if ((op.kind == RegBatchOp::SetValue || op.kind == RegBatchOp::DeleteValue)
        && nameTooLong(op.name, kMaxValueNameUnits))
        return RegResult::InvalidArgument;
    return RegResult::Ok;
}

// One operation on a loaded hive; true when it changed something.
bool applyBatchOp(Node &root, const RegBatchOp &op)
{
    const std::vector<std::string> parts = splitPath(op.keyPath);
    switch (op.kind) {
    case RegBatchOp::CreateKey: {
        bool created = false;
        makeKey(root, parts, &created);
        return created;
    }
    case RegBatchOp::DeleteTree: {
        // Relies on checkBatchOp having refused an empty path. A missing parent or key just means
        // no change, unlike RegistryStore::deleteTree, which reports KeyNotFound.
        const std::vector<std::string> parentParts(parts.begin(), parts.end() - 1);
        Node *parent = findKey(root, parentParts);
        return parent && parent->children.erase(foldName(parts.back())) > 0;
    }
    case RegBatchOp::SetValue: {
        Node *node = makeKey(root, parts, nullptr);
        auto it = findValue(*node, op.name);
        if (it != node->values.end())
            it->value = op.value;
        else
            node->values.push_back(RegNamedValue{op.name, op.value});
        return true;
    }
    case RegBatchOp::DeleteValue: {
        Node *node = findKey(root, parts);
        if (!node)
            return false;
        auto it = findValue(*node, op.name);
        if (it == node->values.end())
            return false;
        node->values.erase(it);
        return true;
    }
    }
    return false;
}

} // namespace

RegResult RegistryStore::applyBatch(const std::vector<RegBatchOp> &ops)
{
    // The whole list is checked first, so one invalid operation stops the batch before anything is
    // loaded or written.
    for (const RegBatchOp &op : ops) {
        const RegResult checked = checkBatchOp(op);
        if (checked != RegResult::Ok)
            return checked;
    }
    if (ops.empty())
        return RegResult::Ok;
    if (!makeDirectories(m_directory))
        return RegResult::IoError;
    // One lock spans both hives, since they share the folder. The single-operation methods must
    // not be called from here, as they would wait for this same lock.
    WriteLock lock(m_directory);
    if (!lock.locked())
        return RegResult::IoError;

    // The order fixes the index used by all the arrays below: 0 is the current user, 1 the local
    // machine.
    const RegHive hives[] = {RegHive::CurrentUser, RegHive::LocalMachine};
    Hive loaded[2];
    bool used[2] = {false, false};
    bool changed[2] = {false, false};
    for (const RegBatchOp &op : ops) {
        const int h = op.hive == RegHive::LocalMachine ? 1 : 0;
        // A hive is loaded at its first operation and then shared by the later ones, so they see
        // earlier changes: CreateKey "A" followed by DeleteTree "A" works on the same tree. A
        // damaged hive that the batch does not use does no harm.
        if (!used[h]) {
            const RegResult result = loadHive(hiveFile(hives[h]), &loaded[h]);
            if (result != RegResult::Ok)
                return result;
            used[h] = true;
        }
        if (applyBatchOp(loaded[h].root, op))
            changed[h] = true;
    }
    // Both new files are complete on disk before either replaces its hive.
    std::string temps[2];
    for (int h = 0; h < 2; ++h) {
        if (!changed[h])
            continue;
        // One step for the whole batch, however many operations changed this hive.
        ++loaded[h].generation;
        temps[h] = hiveFile(hives[h]) + ".batch";
        const int fd = ::open(temps[h].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const bool written = fd >= 0 && writeAll(fd, serialize(loaded[h])) && ::fsync(fd) == 0;
        // The test order matters: close runs just for a valid descriptor, and it runs even after a
        // failed write so that the descriptor is not leaked.
        if (fd < 0 || ::close(fd) != 0 || !written) {
            for (int k = 0; k <= h; ++k) {
                if (!temps[k].empty())
                    ::unlink(temps[k].c_str());
            }
            return RegResult::IoError;
        }
    }
    for (int h = 0; h < 2; ++h) {
        if (changed[h] && ::rename(temps[h].c_str(), hiveFile(hives[h]).c_str()) != 0) {
            // Starts at h because the temporary files before it have already been renamed and no
            // longer exist under those names.
            for (int k = h; k < 2; ++k) {
                if (changed[k])
                    ::unlink(temps[k].c_str());
            }
            return RegResult::IoError;
        }
    }
    const int dfd = ::open(m_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return RegResult::Ok;
}

std::uint64_t RegistryStore::generation(RegHive hive) const
{
    Hive h;
    // A missing file loads as an empty hive and gives 0, the same as a failed load. The whole file
    // is parsed for this one number.
    return loadHive(hiveFile(hive), &h) == RegResult::Ok ? h.generation : 0;
}

} // namespace platform
