#pragma once
// Where each item of a version list lands on this machine, checked before anything is fetched:
// every path and name passes the server-path check, every target stays below its root (the
// program folder, its "update" folder, the host program's folder), the real folders included.

#include "VersionList.h"

#include <QString>

#include <functional>

class UpdateTargets
{
public:
    enum Outcome {
        Target,        // *target holds the file to write
        Refused,       // an unsafe path or name, or a target outside its root
        NoHost,        // the plug-in's host kind or year is not served: skipped without log line
        HostMissing,   // the host is not installed (the registry names no folder)
    };

    // Reads a string value under HKEY_LOCAL_MACHINE (key, value name); the updater's readReg.
    using RegistryReader = std::function<QString(const QString &key, const QString &value)>;

    explicit UpdateTargets(const QString &currentDir, RegistryReader readReg = RegistryReader());

    Outcome clientFile(const FileItem &item, QString *target) const;
    Outcome pluginFile(const PluginItem &item, QString *target) const;
    // Registry and batch files go to the program folder's "update" folder.
    Outcome updateFile(const QString &name, QString *target) const;

    // The host's install folder for a plug-in path's kind and year ("1", "2014"); the registry's
    // Windows path goes through the one Windows-path map. Empty when not installed.
    QString hostFolder(const QString &kind, const QString &year) const;

    // HKLM string value as the updater reads it: type not examined, at most 1024 bytes of data,
    // the text up to the first NUL; empty when the key, the value or the room is missing.
    static QString readReg(const QString &key, const QString &value);

private:
    Outcome below(const QString &root, const QStringList &segments, const QString &name, QString *target) const;

    QString m_currentDir;
    RegistryReader m_readReg;
};
