/*
 * Plays an update server over HTTP with two pages: an XML list of a release's files with their
 * hashes, and the bytes of one file named by a "path" query value. Content comes from a folder on
 * disk or from scripted data, and the scripted data wins. Both pages first ask fault(), so a test
 * can make a path silent, redirected or failing before any content is looked at. Files are read at
 * each request, so changes in the folder show up without a restart.
 */
#include "UpdateSite.h"

#include "FarmHttpServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

namespace {

// Reads the file through the hash instead of loading it whole. A file that can't be read gives an
// empty result, which the list then carries as an empty hashCode.
QByteArray fileSha1(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result().toHex();
}

// Every file below folder, as (path of its folder relative to folder with a leading "/", name).
QList<QPair<QString, QString>> filesBelow(const QString &folder, bool recursive)
{
    QList<QPair<QString, QString>> out;
    QDirIterator it(folder, QDir::Files, recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    QStringList found;
    while (it.hasNext())
        found << it.next();
    // QDirIterator promises no order; sorting keeps the list the same from one request to the
    // next.
    found.sort();
    const QDir root(folder);
    for (const QString &file : qAsConst(found)) {
        const QString rel = root.relativeFilePath(QFileInfo(file).path());
        // For a file directly in folder the relative path is ".", which becomes an empty text. A
        // file in sub/deep gives "/sub/deep", so path + "/" + name joins correctly in both cases.
        out << qMakePair(rel == QLatin1String(".") ? QString() : QLatin1Char('/') + rel, QFileInfo(file).fileName());
    }
    return out;
}

} // namespace

// The handlers capture this, so the site must live as long as http may still call them.
UpdateSite::UpdateSite(FarmHttpServer &http, QObject *parent)
    : QObject(parent)
{
    http.setHttpHandler(QStringLiteral("/getVersionFile.htm"), [this](const HttpRequest &r) { return versionFile(r); });
    http.setHttpHandler(QStringLiteral("/getVersionStream.htm"), [this](const HttpRequest &r) { return versionStream(r); });
}

// For the file page requestPath is matched against the "path" query value, not the page's own
// address; the list page is matched by listPath(). A second call for the same path replaces the
// first.
void UpdateSite::setRedirect(const QString &requestPath, const QByteArray &location, int status)
{
    m_redirect.insert(requestPath, qMakePair(location, status));
}

// Drops the scripted misbehaviour only; the folder, the scripted list and the scripted files stay
// in place.
void UpdateSite::clearFaults()
{
    m_status.clear();
    m_redirect.clear();
    m_wrong.clear();
    m_silent.clear();
}

// Writes all four group elements even when a group's folder is missing or no folder is set, so the
// list keeps its shape and is merely empty.
QByteArray UpdateSite::folderList(const QString &version) const
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("release"));
    xml.writeAttribute(QStringLiteral("version"), version);
    // withPath governs two things at once: whether subfolders are searched and whether a "path"
    // attribute is written. Without it a nested file could not be told from a top-level one, so
    // "regs" and "bats" list their top level alone.
    const struct { const char *group; bool withPath; } groups[] = {
        {"files", true}, {"plugins", true}, {"regs", false}, {"bats", false}};
    for (const auto &g : groups) {
        const QString group = QString::fromLatin1(g.group);
        xml.writeStartElement(group);
        const QString dir = m_folder + QLatin1Char('/') + group;
        if (!m_folder.isEmpty() && QFileInfo(dir).isDir()) {
            for (const auto &entry : filesBelow(dir, g.withPath)) {
                xml.writeEmptyElement(QStringLiteral("file"));
                xml.writeAttribute(QStringLiteral("name"), entry.second);
                if (g.withPath)
                    xml.writeAttribute(QStringLiteral("path"), entry.first);
                // For files/bin/a.dll the entry has name "a.dll" and path "/bin", and the hash is
                // taken of dir + "/bin" + "/" + "a.dll".
                xml.writeAttribute(QStringLiteral("hashCode"),
                                   QString::fromLatin1(fileSha1(dir + entry.first + QLatin1Char('/') + entry.second)));
            }
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Returns true when reply is complete and the caller must send it unchanged. If several faults are
// set for one path, silence comes before a redirect, and a redirect before a status.
bool UpdateSite::fault(const QString &requestPath, HttpReply *reply) const
{
    if (m_silent.value(requestPath)) {
        reply->noAnswer = true;
        return true;
    }
    const auto redirect = m_redirect.constFind(requestPath);
    if (redirect != m_redirect.constEnd()) {
        *reply = HttpReply::text(QByteArrayLiteral("moved"), redirect->second);
        reply->headers << qMakePair(QByteArrayLiteral("Location"), redirect->first);
        return true;
    }
    const auto status = m_status.constFind(requestPath);
    if (status != m_status.constEnd()) {
        *reply = HttpReply::text(QByteArrayLiteral("status ") + QByteArray::number(*status), *status);
        return true;
    }
    return false;
}

// The requested version is only echoed into the generated list; it doesn't select other files. A
// scripted list ignores it.
HttpReply UpdateSite::versionFile(const HttpRequest &request)
{
    HttpReply reply;
    if (fault(listPath(), &reply))
        return reply;
    const QString version = request.query.queryItemValue(QStringLiteral("version"), QUrl::FullyDecoded);
    reply = HttpReply::text(m_scriptedList ? m_list : folderList(version));
    reply.contentType = QByteArrayLiteral("text/xml; charset=utf-8");
    return reply;
}

// Maps a request path to a file below the folder, or to an empty text if there is none. Empty
// segments are dropped, so "//files//a.dll" and "/files/a.dll" give the same file.
QString UpdateSite::folderFile(const QString &requestPath) const
{
    if (m_folder.isEmpty())
        return QString();
    QStringList segments;
    for (const QString &s : requestPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Segments that could lead out of the folder are refused. The backslash is included
        // because Windows takes it as a separator, which the split on "/" would miss.
        if (s == QLatin1String("..") || s == QLatin1String(".") || s.contains(QLatin1Char('\\')))
            return QString();
        segments << s;
    }
    // value(0) gives an empty text for a path without segments, which then fails the group check
    // instead of reading past the list.
    const QString kind = segments.value(0);
    if (kind != QLatin1String("files") && kind != QLatin1String("plugins") && kind != QLatin1String("regs")
        && kind != QLatin1String("bats"))
        return QString();
    const QString path = m_folder + QLatin1Char('/') + segments.join(QLatin1Char('/'));
    return QFileInfo(path).isFile() ? path : QString();
}

// Faults are checked before the file is looked up, so a path that has no file can still be
// redirected or silenced.
HttpReply UpdateSite::versionStream(const HttpRequest &request)
{
    const QString path = request.query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded);
    HttpReply reply;
    if (fault(path, &reply))
        return reply;
    const bool scripted = m_files.contains(path);
    const QString file = scripted ? QString() : folderFile(path);
    if (!scripted && file.isEmpty())
        return HttpReply::text(QByteArrayLiteral("not found"), 404);
    reply.contentType = QByteArrayLiteral("application/octet-stream");
    // Unaltered files from the folder are passed on by name; only scripted and altered ones need
    // their bytes in memory.
    if (!m_wrong.value(path)) {
        if (scripted)
            reply.body = m_files.value(path);
        else
            reply.bodyFile = file;
        return reply;
    }
    // The altered copy keeps its length but no longer matches the hash of the file: XOR with a
    // non-zero value always changes the first byte, for example 0x4D to 0x17. An empty file has no
    // byte to change, so it becomes "x".
    QByteArray bytes = m_files.value(path);
    if (!scripted) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
    }
    if (bytes.isEmpty())
        bytes = QByteArrayLiteral("x");
    else
        bytes[0] = char(bytes[0] ^ 0x5A);
    reply.body = bytes;
    return reply;
}
