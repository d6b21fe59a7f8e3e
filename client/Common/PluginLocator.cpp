#include "PluginLocator.h"

#include "CommonFunc.h"
#include "Platform.h"

#include <QFileInfo>
#include <QSaveFile>

namespace PluginLocator {

QString file()
{
    return platform::userDataHome() + QStringLiteral("/halvorn/PX/path.ini");
}

bool write(const QString &programPath)
{
    const QString path = file();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        CommonFunc::createPath(folder);
    const QByteArray data = (QStringLiteral("[Settings]\r\nclientpath=") + QFileInfo(programPath).absoluteFilePath()).toUtf8();
    QSaveFile out(path);
    // Owner only, like every other file of the data folders; an older file's wider mode goes too.
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || out.write(data) != data.size() || !out.commit()) {
        CommonFunc::outputLog_Info(QStringLiteral("无法写入：") + path);
        return false;
    }
    return true;
}

} // namespace PluginLocator
