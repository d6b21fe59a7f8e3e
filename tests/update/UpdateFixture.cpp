/*
 * Builds the world an update run works on and answers the run's requests for programs. The
 * constructor starts a local server, puts the update pages on it and points them at the release
 * folder; tests then fill the release and install folders and pass config() to the run. Afterwards
 * requestedPaths() shows what was fetched, and snapshot() or readInstalled() what reached the
 * disk.
 */
#include "UpdateFixture.h"

#include "ProcessUpdateSystem.h"
#include "TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

void writeFile(const QString &path, const QByteArray &bytes) { writeTestFile(path, bytes); }

} // namespace

void RecordingSystem::run(const QString &program, const QStringList &arguments, const QString &workingDirectory,
                          std::function<void(int)> done)
{
    const Call call{program, arguments, workingDirectory, false};
    calls->append(call);
    // The hook comes after the recording and before the program ends, so a test can change files
    // between two steps.
    if (onRun)
        onRun(call);
    if (realRuns) {
        ProcessUpdateSystem().run(program, arguments, workingDirectory, std::move(done));
        return;
    }
    // A zero timer calls done from the event loop, after run() has returned, so the caller needs a
    // running loop.
    QTimer::singleShot(0, [done] { done(0); });
}

bool RecordingSystem::startDetached(const QString &program, const QStringList &arguments,
                                    const QString &workingDirectory)
{
    calls->append(Call{program, arguments, workingDirectory, true});
    return true;
}

UpdateFixture::UpdateFixture()
    : m_http(std::make_unique<FarmHttpServer>())
{
    // Port 0 lets the system pick a free port, which config() reads back.
    m_http->listen(0);
    m_site = std::make_unique<UpdateSite>(*m_http);
    m_site->setReleaseFolder(m_release.path());
}

void UpdateFixture::release(const QString &relative, const QByteArray &bytes)
{
    writeFile(m_release.path() + QLatin1Char('/') + relative, bytes);
}

void UpdateFixture::installed(const QString &relative, const QByteArray &bytes)
{
    writeFile(m_install.path() + QLatin1Char('/') + relative, bytes);
}

QByteArray UpdateFixture::readInstalled(const QString &relative) const
{
    QFile f(m_install.path() + QLatin1Char('/') + relative);
    // A missing file and an empty one both read as empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QMap<QString, QByteArray> UpdateFixture::snapshot() const
{
    QMap<QString, QByteArray> out;
    QDirIterator it(m_install.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const QDir root(m_install.path());
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = root.relativeFilePath(path);
        // Folders end in a slash, so a file "bin" and a folder "bin/" differ, and an empty folder
        // left behind shows up too.
        if (QFileInfo(path).isDir())
            out.insert(rel + QLatin1Char('/'), QByteArray());
        else
            out.insert(rel, readInstalled(rel));
    }
    return out;
}

UpdateConfig UpdateFixture::config(const QString &version) const
{
    UpdateConfig c;
    c.version = version;
    c.baseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(m_http->serverPort());
    c.currentDir = m_install.path();
    return c;
}

QStringList UpdateFixture::requestedPaths() const
{
    QStringList out;
    for (const HttpRequest &r : m_http->requests()) {
        if (r.path == QLatin1String("/getVersionFile.htm"))
            out << QStringLiteral("list");
        else
            out << r.query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded);
    }
    return out;
}

QByteArray UpdateFixture::sha1(const QByteArray &bytes)
{
    // The hex digits are lower case.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}
