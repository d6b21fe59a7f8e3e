#pragma once
// Where the client finds the business server: "IPAndPort.ini" beside the program ({"IP": address
// or host name, "PORT": "number"}), else the built-in host of the language (registry values
// "BusinessHost" / "BusinessHostEn") on port 9909. The partner site's and the farm's web pages
// the login window links to are named here too.

#include <QHostAddress>
#include <QString>

struct BusinessTarget_c
{
    QHostAddress address;   // set when the file names an address
    QString host;           // else the host name to resolve
    int port = 0;
    bool byAddress() const { return !address.isNull(); }
};

namespace BusinessAddress {

constexpr int kDefaultPort = 9909;

// The built-in host for a language ("en-us": the English one).
QString builtInHost(const QString &language);
// True for either language's built-in host.
bool isBuiltInHost(const QString &host);

// The server to connect to. Once `useBuiltIn` is set (the file named nothing usable, or its host
// did not resolve) the built-in host on 9909 is used; this sets it when the file names no host.
BusinessTarget_c choose(int &useBuiltIn, const QString &language);

// Where IPAndPort.ini is read: beside the program, unless a test named a folder of its own.
QString addressFile();
// Tests only (no user can reach it): the folder whose IPAndPort.ini is read instead of the
// program's, so that each run of a test from one build tree finds its own farm. Empty: the
// program's folder again. Set before the client connects.
void setAddressFolderForTests(const QString &folder);

// The pages for a forgotten password and for signing up, on the partner site or the farm's.
QString findPasswordPage(bool partner);
QString registerPage(bool partner);

} // namespace BusinessAddress
