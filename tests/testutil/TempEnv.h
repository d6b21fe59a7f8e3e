#pragma once
// A private registry and data home for one test: nothing a test writes reaches the user's files.

#include <QTemporaryDir>
#include <QString>

class TempEnv
{
public:
    TempEnv();
    ~TempEnv();

    QString root() const { return m_dir.path(); }
    QString registryDir() const { return m_dir.path() + QStringLiteral("/registry"); }
    QString dataHome() const { return m_dir.path() + QStringLiteral("/data"); }
    QString configHome() const { return m_dir.path() + QStringLiteral("/config"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldRegistry;
    QByteArray m_oldDataHome;
    QByteArray m_oldConfigHome;
};
