#pragma once
// What the local farm keeps across restarts, in one JSON file of its data folder: the orders and
// the rest of the business world, the uploads it holds whole and the files it offers for download
// (their bytes stay where the file servers wrote them). The file is written whole to a temporary
// file and renamed over the old one, so a stop at any moment leaves the old state or the new one.
// A state file that cannot be read is kept aside (".corrupt" added to its name), logged, and the
// farm starts fresh.
//
//   FarmState state(farm, store, dataFolder);
//   state.load();                     // after the handler sets are installed
//   state.startSaving(1000);          // written when it changed, checked once a second
//
// Kept: the world keys beginning with "business." or "orders." ("orders.clock" aside, a test's
// clock) and the login codes handed out ("login.codes"; the file is readable by its owner only).
// Never kept: ports and accounts (passwords stay out of the file).

#include <QObject>
#include <QString>
#include <QTimer>

class FarmCluster;
class FarmFileStore;

class FarmState : public QObject
{
    Q_OBJECT

public:
    FarmState(FarmCluster &farm, FarmFileStore &store, const QString &folder, QObject *parent = nullptr);
    ~FarmState() override;   // saves what changed

    static QString fileName() { return QStringLiteral("farm-state.json"); }
    QString path() const;

    // Reads the state file into the world and the file store. False when there was none or it was
    // unreadable (then set aside); the farm goes on with what it has.
    bool load();
    // Writes the state when it changed since the last write. False when writing failed (logged;
    // the old file stays and the next save tries again).
    bool save();
    // Saves every periodMs milliseconds from now on.
    void startSaving(int periodMs);

private:
    QByteArray snapshot() const;
    void setAside(const QString &why);

    FarmCluster &m_farm;
    FarmFileStore &m_store;
    const QString m_folder;
    QByteArray m_saved;      // what the file holds
    bool m_failing = false;  // the last write failed (logged once per run of failures)
    QTimer m_timer;
};
