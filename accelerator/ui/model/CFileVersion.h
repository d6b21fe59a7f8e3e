#pragma once
// The version block of a program file: its file description and product name, the source of the
// program catalogue's display names. Linux programs carry no such block, so it comes through a
// port: the default one gives the Name of the .desktop entry that started the program as its file
// description, and nothing for a bare program. Tests give blocks of their own.

#include <QHash>
#include <QList>
#include <QString>

struct VersionBlock
{
    QList<quint32> translations;     // language << 16 | code page, in table order
    QHash<QString, QString> strings; // "%08x\<value name>" (translation, name) -> text
};

class IVersionSource
{
public:
    virtual ~IVersionSource() = default;
    virtual bool readVersionBlock(const QString &path, VersionBlock *block) = 0;
};

class CFileVersion
{
public:
    // The process-wide source; null restores the default (.desktop names).
    static void setSource(IVersionSource *source);
    // Tells the default source the Name of the .desktop entry of a program path.
    static void rememberDesktopName(const QString &programPath, const QString &name);

    bool Open(const QString &path);
    // "StringFileInfo\%08lx\<name>"; translation 0 means the block's first.
    QString QueryValue(const QString &name, quint32 translation = 0) const;
    QString GetFileDescription() const { return QueryValue(QStringLiteral("FileDescription")); }
    QString GetProductName() const { return QueryValue(QStringLiteral("ProductName")); }
    quint32 translation() const { return m_translation; }

private:
    bool m_open = false;
    VersionBlock m_block;
    quint32 m_translation = 0;
};

// Empty when the path is empty, the file does not exist or it has no version block.
QString GetFileDescriptionOf(const QString &path);
QString GetProductNameOf(const QString &path);
