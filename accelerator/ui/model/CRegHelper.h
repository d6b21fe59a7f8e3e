#pragma once
// The library's registry access: one host key, HKEY_CURRENT_USER\<the sub-key given to BVL_Init>,
// under which every setting and window position of the library lives. All of it goes through
// the suite's one registry store (names ignore case). Without a host key every read yields its
// default and every write is dropped.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>

class CRegHelper
{
public:
    // A key of the store, as a path under HKEY_CURRENT_USER. Invalid when it could not be opened.
    struct Key
    {
        std::string path;
        bool valid = false;
        explicit operator bool() const { return valid; }
    };

    static CRegHelper *Instance();
    // Forgets the host key, as a fresh process would (tests).
    static void resetForTest();

    bool hasHostKey() const { return !m_hostKey.empty(); }
    Key GetHostKey() const;
    // Opens or creates HKCU\subKey and keeps it as the host key; false when it cannot be.
    bool SetHostKey(const QString &subKey);

    // Opens or creates subKey under the host key; the empty sub-key is the host key itself.
    Key OpenKey(const QString &subKey) const;

    // The value's text up to its terminating NUL, or def when the key or the value is missing.
    QString GetString(const QString &subKey, const QString &name, const QString &def = QString()) const;
    // A number of at most 4 bytes (little-endian, whatever its type); def when missing, empty or longer.
    quint32 GetDword(const QString &subKey, const QString &name, quint32 def) const;
    // REG_SZ with its terminating NUL; REG_DWORD. False when dropped.
    bool SetString(const QString &subKey, const QString &name, const QString &value);
    bool SetDword(const QString &subKey, const QString &name, quint32 value);

    // Any value read whole under an absolute HKCU key path (the policy key is read this way, not
    // through the host key). False when the key or value is missing or the store is damaged.
    static bool readValue(const QString &keyPath, const QString &name, quint32 *type, QByteArray *data);
    // A number of at most 4 bytes as above.
    static bool dwordFromBytes(const QByteArray &data, quint32 *value);

private:
    CRegHelper() = default;
    Key pathOf(const QString &subKey) const;
    std::string m_hostKey;
};
