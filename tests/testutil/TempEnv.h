#pragma once
// A private registry and data home for one test: nothing a test writes reaches the user's files.

#include <QTemporaryDir>
#include <QString>

class TempEnv
{
public:
    // AnyPluginPort: the client's plug-in job port is "0" (any free port), so two tests that log
    // in at once never meet on the fixed one. Empty: not even the client's settings key exists.
    enum class Registry { AnyPluginPort, Empty };

    explicit TempEnv(Registry registry = Registry::AnyPluginPort);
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
