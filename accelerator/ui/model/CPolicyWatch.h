#pragma once
// Notices a change of the policy key (HKCU "software\policies\brannic networks\bvl") through the
// registry store's change notice: on every tick it compares the store's change count, and when
// that moved, the policy values themselves, so the library's own writes under its host key never
// count as a policy change.

#include <QByteArray>
#include <QObject>
#include <QTimer>

class CPolicyWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultIntervalMs = 2000;

    explicit CPolicyWatch(int intervalMs = kDefaultIntervalMs, QObject *parent = nullptr);

    void start();
    void stop();

public slots:
    // One tick now; true (and policyChanged emitted) when the policy differs from the last look.
    bool checkNow();

signals:
    void policyChanged();

private:
    QByteArray snapshot() const;

    QTimer m_timer;
    quint64 m_changeCount = 0;
    QByteArray m_snapshot;
};
