#pragma once
// Wakes the waiting client: a bare connection to its single-instance name is the whole message.
// wake() answers later through done (true when the client accepted within the time limit); it
// never blocks. LocalSocketWaker is the real one; tests script their own.

#include <QObject>
#include <QString>

#include <functional>

class ClientWaker
{
public:
    virtual ~ClientWaker() = default;
    virtual void wake(int timeoutMs, std::function<void(bool connected)> done) = 0;
};

class LocalSocketWaker : public QObject, public ClientWaker
{
    Q_OBJECT

public:
    // The client's name (InstanceGuard::defaultName()) unless a test gives another.
    explicit LocalSocketWaker(const QString &name = QString(), QObject *parent = nullptr);
    void wake(int timeoutMs, std::function<void(bool connected)> done) override;

private:
    QString m_name;
};
