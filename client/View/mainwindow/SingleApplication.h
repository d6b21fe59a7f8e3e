#pragma once
// The client's application object: the widget application plus the single-instance guard.
// Construct it first; when anotherInstanceAnswered() the running client has been woken up and
// this process ends with code 0.

#include <QApplication>

class InstanceGuard;

class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    SingleApplication(int &argc, char **argv);
    ~SingleApplication() override;

    bool anotherInstanceAnswered() const { return m_anotherAnswered; }
    // Why a second start of this user may not reach this client, or that another user's process
    // listened under its name; "" when the guard listens as it should.
    QString instanceProblem() const { return m_instanceProblem; }
    bool instanceListening() const;

signals:
    void showUp(); // another start or the first-start guide asks the client to come forward

private:
    InstanceGuard *m_guard;
    bool m_anotherAnswered = false;
    QString m_instanceProblem;
};
