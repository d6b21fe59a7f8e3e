/*
 * Turns the farm's lasting state into one JSON text and brings it back at start. snapshot()
 * gathers the kept world entries, complete uploads and offered files, and save() writes that text
 * when it differs from m_saved, the text last written or loaded. The timer and the destructor both
 * go through save(). load() puts entries back into the live world and store, then sets m_saved, so
 * it belongs before the first save, which would otherwise replace the old file with the current
 * state.
 */
#include "FarmState.h"

#include "CompactJson.h"
#include "FarmCluster.h"
#include "FileHandlers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// Used in both directions: snapshot() leaves other keys out, and load() ignores them even when the
// file has them.
bool kept(const QString &worldKey)
{
    // Tested first, since the "orders." prefix below would let this key through.
    if (worldKey == QLatin1String("orders.clock"))
        return false;
    // The login codes too: a client logged in before a restart brings its file links back with
    // the code it was given. The project upload ids likewise: the client keeps its rows by them,
    // and an upload asked before a restart still goes where it was asked for.
    return worldKey.startsWith(QLatin1String("business.")) || worldKey.startsWith(QLatin1String("orders."))
           || worldKey == QLatin1String("login.codes") || worldKey == QLatin1String("projectupload.nextId")
           || worldKey == QLatin1String("projectupload.pending");
}

// load() sets aside a file with another number; a missing version reads as 0 and is refused too.
constexpr int kVersion = 1;

} // namespace

FarmState::FarmState(FarmCluster &farm, FarmFileStore &store, const QString &folder, QObject *parent)
    : QObject(parent), m_farm(farm), m_store(store), m_folder(folder)
{
    connect(&m_timer, &QTimer::timeout, this, &FarmState::save);
}

FarmState::~FarmState()
{
    // Reads the farm and the store through references, so both must outlive this object.
    save();
}

QString FarmState::path() const
{
    return m_folder + QLatin1Char('/') + fileName();
}

void FarmState::startSaving(int periodMs)
{
    // A zero interval would fire on every pass of the event loop, hence at least 1 ms.
    m_timer.start(qMax(1, periodMs));
}

QByteArray FarmState::snapshot() const
{
    // QVariantMap iterates in key order, not insertion order, which keeps the text comparable
    // between saves.
    QVariantMap world;
    const QVariantMap &data = m_farm.world().data;
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        if (kept(it.key()))
            world.insert(it.key(), it.value());
    }
    QVariantList uploads;
    for (const auto &u : m_store.completeUploads())
        uploads.append(QVariantMap{{QStringLiteral("fileId"), u.first}, {QStringLiteral("kind"), u.second}});
    QVariantList downloads;
    for (const auto &d : m_store.offeredFiles())
        downloads.append(QVariantMap{{QStringLiteral("fileId"), d.first}, {QStringLiteral("path"), d.second}});
    QVariantMap state;
    state.insert(QStringLiteral("version"), kVersion);
    state.insert(QStringLiteral("world"), world);
    state.insert(QStringLiteral("uploads"), uploads);
    state.insert(QStringLiteral("downloads"), downloads);
    return CompactJson::write(state);
}

void FarmState::setAside(const QString &why)
{
    QString aside = path() + QStringLiteral(".corrupt");
    // An earlier aside file keeps its name and content; this one gets the time down to
    // milliseconds added.
    if (QFileInfo::exists(aside))
        aside += QLatin1Char('-') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    const bool moved = QFile::rename(path(), aside);
    qWarning().noquote() << QStringLiteral("farmserver: the state file %1 cannot be read (%2); %3, the farm starts fresh")
                                .arg(path(), why, moved ? QStringLiteral("kept aside as ") + aside : QStringLiteral("left in place"));
}

bool FarmState::load()
{
    QFile file(path());
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << QStringLiteral("farmserver: the state file %1 cannot be opened: %2; the farm starts fresh")
                                    .arg(path(), file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Closed before any setAside(), because Windows does not rename a file that is still open.
    file.close();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        setAside(QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset));
        return false;
    }
    // For a document that is an array, object() is just empty, so converting before the isObject()
    // test does no harm. All the checks come before the world is touched: a refused file changes
    // nothing in memory.
    const QVariantMap state = doc.object().toVariantMap();
    if (!doc.isObject() || state.value(QStringLiteral("version")).toInt() != kVersion
        || state.value(QStringLiteral("world")).type() != QVariant::Map) {
        setAside(QStringLiteral("not a state of this farm"));
        return false;
    }
    const QVariantMap world = state.value(QStringLiteral("world")).toMap();
    for (auto it = world.cbegin(); it != world.cend(); ++it) {
        // Merges: a saved value replaces one under the same key, other entries stay.
        if (kept(it.key()))
            m_farm.world().data.insert(it.key(), it.value());
    }
    for (const QVariant &entry : state.value(QStringLiteral("uploads")).toList()) {
        const QVariantMap u = entry.toMap();
        m_store.addKnownUpload(u.value(QStringLiteral("fileId")).toLongLong(), u.value(QStringLiteral("kind")).toInt());
    }
    for (const QVariant &entry : state.value(QStringLiteral("downloads")).toList()) {
        const QVariantMap d = entry.toMap();
        const QString filePath = d.value(QStringLiteral("path")).toString();
        if (!QFileInfo(filePath).isFile()) {
            qWarning().noquote() << QStringLiteral("farmserver: the offered file %1 is gone; it is no longer offered").arg(filePath);
            continue;
        }
        m_store.addDownloadFile(d.value(QStringLiteral("fileId")).toLongLong(), filePath);
    }
    // Taken from memory after the merge, so the next save writes only if something changed since.
    m_saved = snapshot();
    return true;
}

bool FarmState::save()
{
    const QByteArray bytes = snapshot();
    if (bytes == m_saved)
        return true;
    QDir().mkpath(m_folder);
    QSaveFile file(path());
    // It holds the login codes: for its owner only.
    if (file.open(QIODevice::WriteOnly))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Leaving before commit() drops the temporary file. A short write counts as failure.
    if (!file.isOpen() || file.write(bytes) != bytes.size() || !file.commit()) {
        // With a save every second, a full disk would otherwise log every second. m_saved stays
        // unchanged here, so the next call still sees a difference and tries again.
        if (!m_failing)
            qWarning().noquote() << QStringLiteral("farmserver: cannot write the state file %1: %2; the last one stays")
                                        .arg(path(), file.errorString());
        m_failing = true;
        return false;
    }
    m_failing = false;
    m_saved = bytes;
    return true;
}
