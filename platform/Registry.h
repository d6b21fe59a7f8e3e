#pragma once
// File-backed registry store (plain C++17, no Qt: the 3ds Max plug-in and the accelerator link it).
//
// It behaves as the Windows registry does for what the suite needs:
// - two hives, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, one file each;
// - key paths separated by backslashes ("Software\Halvorn\ZUDuvizi\Settings"); empty parts are
//   ignored, the empty path is the hive's root;
// - key and value names matched case-insensitively, kept with the case they were first created in;
// - typed values holding exact bytes (a string is UTF-16LE with its terminator, so odd sizes and
//   missing terminators survive a round trip); the empty value name is the key's default value;
// - a missing key is told apart from a missing value by the result code.
//
// Location: $KORVANE_REGISTRY_DIR when set, else $XDG_CONFIG_HOME/korvane/registry
// (~/.config/korvane/registry). Files: HKEY_CURRENT_USER.reg, HKEY_LOCAL_MACHINE.reg, and .lock.
//
// Every call reads the hive file afresh, so other processes' writes are seen at once. A write takes
// an exclusive lock on the .lock file (processes and threads alike), reads the hive, changes it,
// writes a new file, flushes it to disk and renames it over the old one: readers never see half a
// file and a crash leaves the old store intact. A damaged hive file fails reads and writes with
// RegResult::StoreCorrupt; nothing overwrites it.
//
// On-disk format (UTF-8 text, one record a line):
//   KORVANE-REGISTRY 1
//   generation <n>
//   key <escaped part>\<escaped part>...        every key, parents before children
//   value <escaped name or @> <type> <hex bytes or ->   values of the key above, in creation order
//   end
// Names are escaped as %XX for bytes below 0x21, '%', '@' and 0x7F; "@" alone is the default value.

#include "SettingsKey.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class RegHive { CurrentUser, LocalMachine };

// Value types as Windows numbers them.
enum RegType : std::uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
    REG_QWORD = 11,
};

enum class RegResult {
    Ok,
    KeyNotFound,     // the key (or one of its parents) does not exist
    ValueNotFound,   // the key exists, the value does not
    WrongType,       // the value exists but is not of the asked type or size
    HasSubKeys,      // deleteKey on a key that still has sub-keys
    InvalidArgument, // e.g. deleting the hive's root, a name too long
    StoreCorrupt,    // the hive file cannot be parsed; it is left untouched
    IoError,         // the folder or a file cannot be created, written or renamed
};

// Readable text of a result code, for logs.
const char *regResultText(RegResult result);

// The hive's file-system name: "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
const char *regHiveName(RegHive hive);

struct RegValue
{
    std::uint32_t type = REG_NONE;
    std::vector<std::uint8_t> data;

    // Builders. Strings are given as UTF-8 and stored as UTF-16LE with a terminator.
    static RegValue fromString(const std::string &utf8, std::uint32_t type = REG_SZ);
    static RegValue fromUtf16(const std::u16string &text, std::uint32_t type = REG_SZ);
    static RegValue fromMultiString(const std::vector<std::string> &utf8Strings);
    static RegValue fromDword(std::uint32_t value);
    static RegValue fromQword(std::uint64_t value);
    static RegValue fromBinary(const void *bytes, std::size_t size, std::uint32_t type = REG_BINARY);

    bool isString() const { return type == REG_SZ || type == REG_EXPAND_SZ; }
    // The UTF-16 text up to the first zero character (an odd last byte is ignored).
    std::u16string toUtf16() const;
    std::string toString() const;
    // The strings of a multi-string, up to the empty string that ends the list.
    std::vector<std::string> toMultiString() const;
    // False unless the type is DWORD (QWORD) and the data has exactly 4 (8) bytes.
    bool toDword(std::uint32_t *value) const;
    bool toQword(std::uint64_t *value) const;

    bool operator==(const RegValue &other) const { return type == other.type && data == other.data; }
    bool operator!=(const RegValue &other) const { return !(*this == other); }
};

struct RegNamedValue
{
    std::string name;
    RegValue value;
};

// One change of a batch write (RegistryStore::applyBatch).
struct RegBatchOp
{
    enum Kind {
        CreateKey,    // the key and its missing parents
        DeleteTree,   // the key with everything under it; a missing key is no error
        SetValue,     // creates the key when missing
        DeleteValue,  // a missing key or value is no error
    };
    Kind kind = CreateKey;
    RegHive hive = RegHive::CurrentUser;
    std::string keyPath;
    std::string name;   // SetValue, DeleteValue
    RegValue value;     // SetValue

    static RegBatchOp createKey(RegHive hive, std::string keyPath);
    static RegBatchOp deleteTree(RegHive hive, std::string keyPath);
    static RegBatchOp setValue(RegHive hive, std::string keyPath, std::string name, RegValue value);
    static RegBatchOp deleteValue(RegHive hive, std::string keyPath, std::string name);
};

class RegistryStore
{
public:
    // The store in defaultDirectory() as the environment names it now.
    RegistryStore();
    explicit RegistryStore(std::string directory);

    // $KORVANE_REGISTRY_DIR, else $XDG_CONFIG_HOME/korvane/registry, else ~/.config/korvane/registry.
    static std::string defaultDirectory();

    const std::string &directory() const { return m_directory; }
    std::string hiveFile(RegHive hive) const;

    // Ok when the key exists.
    RegResult openKey(RegHive hive, const std::string &keyPath) const;
    // Creates the key and its missing parents; *created tells whether anything was new.
    RegResult createKey(RegHive hive, const std::string &keyPath, bool *created = nullptr);

    RegResult queryValue(RegHive hive, const std::string &keyPath, const std::string &name,
                         RegValue *value) const;
    // Creates the key when missing, as a caller that creates the key and sets the value would.
    RegResult setValue(RegHive hive, const std::string &keyPath, const std::string &name,
                       const RegValue &value);

    RegResult deleteValue(RegHive hive, const std::string &keyPath, const std::string &name);
    // Deletes a key without sub-keys (HasSubKeys otherwise), as RegDeleteKey does.
    RegResult deleteKey(RegHive hive, const std::string &keyPath);
    // Deletes a key with everything under it.
    RegResult deleteTree(RegHive hive, const std::string &keyPath);

    // Applies the operations in order as one write under one lock: either every change lands or
    // none does (a bad name anywhere writes nothing). Each hive touched is written once; a batch
    // over both hives renames the two files one after the other, so only a crash between those two
    // renames could leave one hive changed.
    RegResult applyBatch(const std::vector<RegBatchOp> &ops);

    // Sub-key names sorted case-insensitively, as Windows enumerates them.
    RegResult enumSubKeys(RegHive hive, const std::string &keyPath,
                          std::vector<std::string> *names) const;
    // Values in the order they were created.
    RegResult enumValues(RegHive hive, const std::string &keyPath,
                         std::vector<RegNamedValue> *values) const;

    // Change notice: grows by one with every write that changed the hive (0 while no file exists).
    // Poll it to notice changes made by this or any other process.
    std::uint64_t generation(RegHive hive) const;

private:
    std::string m_directory;
};

// Case-insensitive name comparison as the store does it (ASCII, Latin-1, Latin Extended-A, Greek,
// Cyrillic and full-width letters).
bool regNamesEqual(const std::string &a, const std::string &b);

// Where Windows keeps the user's folders; its value AppData names the user's data home.
extern const char kShellFoldersKey[];

// The user's data home: $XDG_DATA_HOME when absolute, else ~/.local/share. The store answers it
// for the value AppData under HKCU kShellFoldersKey while that value is not set.
std::string xdgDataHome();

// UTF-8 <-> UTF-16 for the values (invalid UTF-8 bytes become U+FFFD).
std::u16string utf8ToUtf16(const std::string &utf8);
std::string utf16ToUtf8(const std::u16string &utf16);

} // namespace platform
