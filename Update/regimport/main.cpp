// regimport: imports a registry export file (.reg) into the settings store, where the updater ran
// Windows' registry editor. The whole file is checked first, then applied as one write; no prompt.
// Exit codes: 0 imported, 1 usage or unreadable file, 2 not a valid registry file, 3 store error.

#include "RegFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: regimport FILE.reg\n";
        return 1;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "regimport: cannot read " << path << ": " << file.errorString() << '\n';
        return 1;
    }
    const RegFileResult parsed = parseRegFile(file.readAll());
    if (!parsed.ok) {
        err << "regimport: " << path << ": " << parsed.error << " (nothing imported)\n";
        return 2;
    }
    platform::RegistryStore store;
    const platform::RegResult written = store.applyBatch(parsed.ops);
    if (written != platform::RegResult::Ok) {
        err << "regimport: " << path << ": " << platform::regResultText(written) << " (nothing imported)\n";
        return 3;
    }
    return 0;
}
