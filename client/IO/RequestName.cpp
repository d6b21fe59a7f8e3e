/*
 * Builds a log name by two linear searches, first for the module's prefix and then for the
 * command's text.
 */
#include "RequestName.h"

#include "Protocol.h"

QString getRequestName(int module, int cmd)
{
    for (const proto::Module_c &m : proto::kAllModules) {
        if (m.module != module)
            continue;
        QString name = QString::fromUtf8(m.logName);
        for (const proto::Command_c &c : proto::kAllCommands) {
            // An entry without a name doesn't match, which leaves the prefix alone.
            if (c.module == module && c.cmd == cmd && c.logName) {
                name += QString::fromUtf8(c.logName);
                break;
            }
        }
        return name;
    }
    return QString();
}
