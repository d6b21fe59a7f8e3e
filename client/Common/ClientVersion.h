#pragma once
// The client's version texts: the one built in, and the process-wide one that the login window
// stores at start-up and that the login requests and the about page read.

#include <QString>

class ClientVersion
{
public:
    static QString builtIn() { return QStringLiteral("4.5.3.17"); }

    static QString current();
    static void setCurrent(const QString &version);
};
