#pragma once
// The version list of one release: every client file, plug-in file, registry file and batch file
// with the SHA-1 of its content, as the update server's XML names them.
//
//   <release version="4.5.3.18">
//     <files>   <file name="a.dll" path="/bin" hashCode="..."/> </files>
//     <plugins> <file name="x.gup" path="/1/2014/plugins" hashCode="..."/> </plugins>
//     <regs>    <file name="k.reg" hashCode="..."/> </regs>
//     <bats>    <file name="s.bat" hashCode="..."/> </bats>
//   </release>
//
// Groups are matched by exact name and may repeat (their items append in document order); item
// elements' own names are not examined, other child nodes (comments, text) are skipped; a missing
// attribute reads as empty text.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A name in double quotes, as the update log lines write them.
inline QString quotedName(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

struct FileItem
{
    QString name;
    QString path;
    QString hashCode;
};

struct PluginItem
{
    QString name;
    QString path;
    QString hashCode;
    QString localPath; // resolved target, filled by the comparison
};

struct RegItem
{
    QString name;
    QString hashCode;
};

struct BatItem
{
    QString name;
    QString hashCode;
};

struct VersionList
{
    QList<FileItem> files;
    QList<PluginItem> plugins;
    QList<RegItem> regs;
    QList<BatItem> bats;

    int count() const { return files.size() + plugins.size() + regs.size() + bats.size(); }
    void clear() { *this = VersionList(); }

    // Reads a version-list document; false (and empty lists) when it is not well-formed XML.
    // log receives the lines the updater writes while reading (version, every attribute read).
    static bool parse(const QByteArray &body, VersionList *list, QStringList *log = nullptr);
};
