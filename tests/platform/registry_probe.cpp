// Reads and writes the registry store from another process (the store in $KORVANE_REGISTRY_DIR).
//   registry_probe get  HKCU|HKLM <key> <name>               prints "<type> <hex bytes>"
//   registry_probe set  HKCU|HKLM <key> <name> <type> <hex>  ("-" for no bytes)
//   registry_probe fill HKCU|HKLM <key> <prefix> <count>     DWORD values <prefix>0.. = 0..
// The exit code is the store's result code (0 for ok).

#include "Registry.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace platform;

namespace {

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

bool fromHex(const std::string &hex, std::vector<std::uint8_t> *out)
{
    out->clear();
    if (hex == "-")
        return true;
    if (hex.size() % 2)
        return false;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexDigit(hex[i]);
        const int lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out->push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5)
        return 100;
    const std::string command = argv[1];
    const RegHive hive = std::string(argv[2]) == "HKLM" ? RegHive::LocalMachine : RegHive::CurrentUser;
    const std::string key = argv[3];
    RegistryStore store;

    if (command == "get") {
        RegValue value;
        const RegResult result = store.queryValue(hive, key, argv[4], &value);
        if (result == RegResult::Ok) {
            std::printf("%u ", static_cast<unsigned>(value.type));
            for (std::uint8_t b : value.data)
                std::printf("%02X", b);
            std::printf("\n");
        }
        return static_cast<int>(result);
    }
    if (command == "set" && argc == 7) {
        RegValue value;
        value.type = static_cast<std::uint32_t>(std::strtoul(argv[5], nullptr, 10));
        if (!fromHex(argv[6], &value.data))
            return 101;
        return static_cast<int>(store.setValue(hive, key, argv[4], value));
    }
    if (command == "fill" && argc == 6) {
        const int count = std::atoi(argv[5]);
        for (int i = 0; i < count; ++i) {
            const RegResult result = store.setValue(hive, key, argv[4] + std::to_string(i),
                                                    RegValue::fromDword(static_cast<std::uint32_t>(i)));
            if (result != RegResult::Ok)
                return static_cast<int>(result);
        }
        return 0;
    }
    return 100;
}
