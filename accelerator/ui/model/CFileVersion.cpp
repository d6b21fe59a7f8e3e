/*
 * Answers queries for a program's description and product name from a version block that a
 * replaceable source fills. Open fetches the block and takes its first translation as the default,
 * then QueryValue looks up a key made of translation and value name. The two free functions do
 * both steps once the file is known to exist. With no source set, a process-wide map from program
 * path to name gives the description.
 */
#include "CFileVersion.h"

#include <QFileInfo>

namespace {

constexpr quint32 kEnglishUnicode = 0x040904B0u; // en-US, UTF-16

QString stringKey(quint32 translation, const QString &name)
{
    // Eight lower-case hex digits, zero-padded: 0x040904B0 and FileDescription give
    // "040904b0\FileDescription". The lookup is exact, so a source must build its keys the same
    // way.
    return QStringLiteral("%1\\%2").arg(translation, 8, 16, QLatin1Char('0')).arg(name);
}

class DesktopVersionSource : public IVersionSource
{
public:
    bool readVersionBlock(const QString &path, VersionBlock *block) override
    {
        // The path is made absolute but links are not resolved, so a link and its target are
        // separate keys.
        const auto it = names.constFind(QFileInfo(path).absoluteFilePath());
        if (it == names.constEnd())
            return false;
        block->translations = {kEnglishUnicode};
        block->strings.insert(stringKey(kEnglishUnicode, QStringLiteral("FileDescription")), it.value());
        return true;
    }
    QHash<QString, QString> names;
};

DesktopVersionSource &desktopSource()
{
    static DesktopVersionSource source;
    return source;
}

IVersionSource *&currentSource()
{
    static IVersionSource *source = nullptr;
    return source;
}

QString valueOf(const QString &path, const QString &name)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QString();
    CFileVersion version;
    if (!version.Open(path))
        return QString();
    return version.QueryValue(name);
}

} // namespace

void CFileVersion::setSource(IVersionSource *source)
{
    currentSource() = source;
}

void CFileVersion::rememberDesktopName(const QString &programPath, const QString &name)
{
    desktopSource().names.insert(QFileInfo(programPath).absoluteFilePath(), name);
}

bool CFileVersion::Open(const QString &path)
{
    // Cleared first, so that a failed reopen leaves no values of the previous file behind.
    m_block = VersionBlock();
    m_open = false;
    m_translation = 0;
    IVersionSource *source = currentSource() ? currentSource() : &desktopSource();
    VersionBlock block;
    if (!source->readVersionBlock(path, &block) || block.translations.isEmpty())
        return false;
    m_block = block;
    m_translation = block.translations.first();
    m_open = true;
    return true;
}

QString CFileVersion::QueryValue(const QString &name, quint32 translation) const
{
    if (!m_open)
        return QString();
    return m_block.strings.value(stringKey(translation ? translation : m_translation, name));
}

QString GetFileDescriptionOf(const QString &path)
{
    return valueOf(path, QStringLiteral("FileDescription"));
}

QString GetProductNameOf(const QString &path)
{
    return valueOf(path, QStringLiteral("ProductName"));
}
