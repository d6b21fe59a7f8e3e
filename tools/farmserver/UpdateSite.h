#pragma once
// The update server's two pages on the farm's web side:
//   /getVersionFile.htm?version=V                 the version list (XML)
//   /getVersionStream.htm?path=P&version=V        one file; P is "files/<path>/<name>",
//                                                 "plugins/<path>/<name>", "regs/<name>" or "bats/<name>"
// Content comes from a release folder (its sub-folders files/, plugins/, regs/ and bats/; the list
// is built from it with every file's SHA-1) or is scripted (setList, setFile). Faults are set per
// request path (listPath() for the version list): a chosen status, a redirect, wrong bytes, no
// answer. The HTTP server records every request.
//
//   UpdateSite site(farm.http());
//   site.setReleaseFolder(dir);
//   site.setWrongBytes(QStringLiteral("files//bin/a.dll"));

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

class FarmHttpServer;
struct HttpReply;
struct HttpRequest;

class UpdateSite : public QObject
{
    Q_OBJECT

public:
    explicit UpdateSite(FarmHttpServer &http, QObject *parent = nullptr);

    static QString listPath() { return QStringLiteral("list"); }

    void setReleaseFolder(const QString &folder) { m_folder = folder; }
    QString releaseFolder() const { return m_folder; }
    void setList(const QByteArray &xml) { m_list = xml; m_scriptedList = true; }
    void setFile(const QString &requestPath, const QByteArray &bytes) { m_files.insert(requestPath, bytes); }

    void setStatus(const QString &requestPath, int status) { m_status.insert(requestPath, status); }
    void setRedirect(const QString &requestPath, const QByteArray &location, int status = 302);
    void setWrongBytes(const QString &requestPath) { m_wrong.insert(requestPath, true); }
    void setSilent(const QString &requestPath) { m_silent.insert(requestPath, true); }
    void clearFaults();

    // The list the release folder gives for a version.
    QByteArray folderList(const QString &version) const;

private:
    HttpReply versionFile(const HttpRequest &request);
    HttpReply versionStream(const HttpRequest &request);
    bool fault(const QString &requestPath, HttpReply *reply) const;
    QString folderFile(const QString &requestPath) const;

    QString m_folder;
    QByteArray m_list;
    bool m_scriptedList = false;
    QHash<QString, QByteArray> m_files;
    QHash<QString, int> m_status;
    QHash<QString, QPair<QByteArray, int>> m_redirect;
    QHash<QString, bool> m_wrong;
    QHash<QString, bool> m_silent;
};
