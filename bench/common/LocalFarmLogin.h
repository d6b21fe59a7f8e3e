#pragma once
// What the benchmarks of a logged-in client share: a private home for its settings and data, the
// local farm on a thread of its own (as it would run in its own process) and the demo login
// through the login window.

#include <QObject>
#include <QString>
#include <QThread>

#include <functional>

class FarmCluster;
class LoginDlg;
class MainWindow;

namespace benchutil {

// The registry, the data and the config folders under dir.
void usePrivateHome(const QString &dir);
void setClientSetting(const char *name, const QString &value);
// A private home for a client that logs in: the plug-in port on any free port, the results under
// dir/results.
void useClientHome(const QString &dir);

// Runs the event loop until condition holds or ms pass.
bool waitFor(const std::function<bool()> &condition, int ms);

class FarmOnThread
{
public:
    // The farm keeps its files under dataDir; the client reads its IPAndPort.ini from there too.
    explicit FarmOnThread(const QString &dataDir);
    ~FarmOnThread();

    bool started() const { return m_started; }
    FarmCluster *farm() const { return m_farm; }
    QObject *context() { return &m_context; }
    QThread *thread() { return &m_thread; }

private:
    QThread m_thread;
    QObject m_context;
    FarmCluster *m_farm = nullptr;
    bool m_started = false;
    QString m_ini;
};

// Logs dlg in as demo; the main window once it takes plug-in jobs, else nullptr (why is printed).
MainWindow *loginAsDemo(LoginDlg &dlg);
// Runs the event loop until every link of every farm of the login (its upload links, the download
// and the web-disk link) is logged in; false after ms, with the links still out printed.
bool waitLinksLoggedIn(int ms);

// Opens the online web disk in the demo order's output; the row of its folder of 100,000 entries
// once the listing is shown, -1 when it is not there within 20 s (why is printed).
int openDemoOutputHugeFolder(MainWindow *w);

} // namespace benchutil
