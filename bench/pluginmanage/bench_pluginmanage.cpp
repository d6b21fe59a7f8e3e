// The plug-in installer's check pass over many installations, one mode per run so that each is
// timed as a whole process beside its yardstick:
//   bench_pluginmanage prepare DIR [hosts] [MB]   a shipped tree and `hosts` 3ds Max installations
//                                                 (default 16) that all hold the current plug-in of
//                                                 MB megabytes (default 200), and their registry
//   bench_pluginmanage check DIR                  the page's check pass (LoadInfo(true)) over DIR;
//                                                 prints how many installations it found current
//   bench_pluginmanage files DIR                  the paths the pass reads, one a line (for the
//                                                 yardsticks: sha1sum and cp over the same files)
// Every file of DIR is a hard link of one file, so the disk holds MB megabytes however many hosts:
// both the pass and the yardsticks read each path in full, through the page cache.

#include "FormPluginManage.h"
#include "HostTable.h"
#include "PluginTable.h"
#include "QtRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <unistd.h>

namespace {

QTextStream out(stdout);

struct Host
{
    QString rowKey;
    QString year;
    QString folder;
};

QList<Host> hostsOf(const QString &dir, int count)
{
    QList<Host> hosts;
    for (const platform::InstallerMaxRow &row : platform::installerMaxRows()) {
        const QString key = QLatin1String(row.rowKey);
        if (key.startsWith(QLatin1String("2009")) || hosts.size() >= count)
            continue;
        hosts.append({key, key.left(4), dir + QStringLiteral("/hosts/") + key + QLatin1Char('/')});
    }
    return hosts;
}

QString shippedFile(const QString &dir, const QString &year)
{
    return dir + QStringLiteral("/prog/plugins/1/") + year + QStringLiteral("/plugins/")
           + FormPluginManage::maxPluginFileName(year);
}

QString installedFile(const Host &host)
{
    return host.folder + QStringLiteral("plugins/") + FormPluginManage::maxPluginFileName(host.year);
}

bool link(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).path());
    QFile::remove(to);
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

int prepare(const QString &dir, int count, int megabytes)
{
    const QString master = dir + QStringLiteral("/master.bin");
    QDir().mkpath(dir);
    QFile f(master);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 131) ^ (i >> 11));
    for (int mb = 0; mb < megabytes; ++mb) {
        block[0] = char(mb);
        if (f.write(block) != block.size())
            return 1;
    }
    f.close();
    const QList<Host> hosts = hostsOf(dir, count);
    for (const Host &host : hosts) {
        QFile program(host.folder + QStringLiteral("3dsmax"));
        QDir().mkpath(host.folder);
        if (!program.open(QIODevice::WriteOnly) || !link(master, installedFile(host))
            || (!QFileInfo::exists(shippedFile(dir, host.year)) && !link(master, shippedFile(dir, host.year))))
            return 1;
        for (const platform::InstallerMaxRow &row : platform::installerMaxRows()) {
            if (QLatin1String(row.rowKey) != host.rowKey)
                continue;
            const platform::HostFolderKey where = platform::installerMaxFolderKey(row);
            platform::regWriteString(platform::RegHive::LocalMachine, QString::fromStdString(where.key),
                                     QString::fromStdString(where.value), host.folder);
        }
    }
    out << hosts.size() << " hosts, " << megabytes << " MB each\n";
    return hosts.size() == count ? 0 : 1;
}

int check(const QString &dir)
{
    FormPluginManage::setProgramFolder(dir + QStringLiteral("/prog"));
    FormPluginManage page;   // its construction runs one check pass
    // Files the pass has not read since they changed are read on a thread of the page's; the list
    // is whole when it says the check has ended.
    const auto pending = [&page] {
        for (const PluginItem_c &item : *page.pluginTable()->getPluginList()) {
            if (item.stateText == FormPluginManage::tr("检测中..."))
                return true;
        }
        return false;
    };
    if (pending()) {
        QObject::connect(&page, &FormPluginManage::signalChecking, qApp, [](bool busy) {
            if (!busy)
                QCoreApplication::quit();
        });
        QTimer::singleShot(600000, qApp, [] { QCoreApplication::exit(1); });
        if (QCoreApplication::exec() != 0 || pending()) {
            out << "the check did not end\n";
            return 1;
        }
    }
    int current = 0;
    for (const PluginItem_c &item : *page.pluginTable()->getPluginList())
        current += item.state == QLatin1String("right");
    out << current << " current\n";
    return current > 0 ? 0 : 1;
}

int files(const QString &dir)
{
    QStringList years;
    for (const Host &host : hostsOf(dir, 1000)) {
        if (!QFileInfo::exists(installedFile(host)))
            continue;
        if (!years.contains(host.year)) {
            years << host.year;
            out << shippedFile(dir, host.year) << '\n';
        }
        out << installedFile(host) << '\n';
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: bench_pluginmanage prepare|check|files DIR [hosts] [MB]\n");
        return 2;
    }
    const QString dir = QFile::decodeName(argv[2]);
    qputenv("KORVANE_REGISTRY_DIR", QFile::encodeName(dir + QStringLiteral("/registry")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir + QStringLiteral("/config")));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[1]);
    if (mode == QLatin1String("prepare"))
        return prepare(dir, argc > 3 ? atoi(argv[3]) : 16, argc > 4 ? atoi(argv[4]) : 200);
    if (mode == QLatin1String("check"))
        return check(dir);
    if (mode == QLatin1String("files"))
        return files(dir);
    return 2;
}
