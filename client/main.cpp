// The client's start-up, strictly in this order: single instance, process count, data folder and
// daily log, message handler, version check (skipped by "notupdate"), run banner, translator,
// splash, database check, the composition root and the login window.

#include "ClientRoot.h"
#include "ClientVersion.h"
#include "DataBase.h"
#include "CommonFunc.h"
#include "DailyLog.h"
#include "Dialog.h"
#include "Form.h"
#include "LoginDlg.h"
#include "SingleApplication.h"
#include "StartUp.h"
#include "VersionValidator.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QSplashScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTranslator>

#include <cstdlib>

namespace {

enum class VersionOutcome { Continue, End };

// A newer version ends this launch: the updater installs it and starts the client again, unless a
// host program still holds the plug-in files.
int handleNewerVersion(const QString &latest)
{
    const QString hosts = StartUp::hostsToCloseMessage(StartUp::maxRuns(), StartUp::mayaRuns());
    if (!hosts.isEmpty()) {
        auto *form = new Form;
        form->setBtnText(QString(), QString(), QString());
        form->setText(hosts);
        Dialog dialog(form, QStringLiteral("插件更新"));
        dialog.execDialog();
        return 0;
    }
    CommonFunc::outputLog_Info(QStringLiteral("运行更新程序"));
    if (!StartUp::startUpdater(latest))
        CommonFunc::outputLog_Info(QStringLiteral("无法启动更新程序：") + StartUp::updaterProgram());
    return 0;
}

// Returns End with *exitCode set when this launch must not go on.
VersionOutcome checkVersion(int *exitCode)
{
    CommonFunc::outputLog_Info(QStringLiteral("do update"));
    VersionValidator validator;
    const QString latest = validator.getVersion();
    if (latest == VersionValidator::failedVersion()) {
        QMessageBox::critical(nullptr, QCoreApplication::translate("VersionValidator", "错误"),
                              QCoreApplication::translate("VersionValidator", "客户端更新失败！")
                                  + QString::number(validator.errorCode()));
    }
    CommonFunc::outputLog_Info(QStringLiteral("最新版本：") + latest + QStringLiteral("客户端版本：")
                               + ClientVersion::builtIn());
    switch (StartUp::compareVersion(latest)) {
    case StartUp::VersionAnswer::Failed:
        *exitCode = -1;
        return VersionOutcome::End;
    case StartUp::VersionAnswer::Current:
        return VersionOutcome::Continue;
    case StartUp::VersionAnswer::Newer:
        *exitCode = handleNewerVersion(latest);
        return VersionOutcome::End;
    }
    return VersionOutcome::Continue;
}

// A start-up error the user must see: a Critical line in the daily log and a message box. Tests
// name a file in KORVANE_STARTUP_MESSAGES to receive the text instead of the box.
void reportStartupError(const QString &title, const QString &text)
{
    qCritical().noquote() << text;
    const QString recorder = qEnvironmentVariable("KORVANE_STARTUP_MESSAGES");
    if (!recorder.isEmpty()) {
        QFile out(recorder);
        if (out.open(QIODevice::WriteOnly | QIODevice::Append))
            out.write((title + QLatin1Char('\t') + text + QLatin1Char('\n')).toUtf8());
        return;
    }
    QMessageBox::critical(nullptr, title, text);
}

// The database component opens its own connection later; this proves that the file opens and
// reads whole, and that it is the client's. A damaged file is moved aside, never written over;
// a good file on a full or failing disk stays where it is, with its saved login and queues.
bool databaseOpens(const QString &dataFolder)
{
    const QString path = dataFolder + QStringLiteral("/qd4_2") + QStringLiteral(".db");
    QString problem;
    bool damaged = false;
    if (DataBase::checkStoreFile(path, &problem, &damaged))
        return true;
    const bool exists = QFileInfo(path).isFile() && QFileInfo(path).size() > 0;
    const QString kept = exists && damaged ? DataBase::setAside(path) : QString();
    QString text = QStringLiteral("无法打开数据库：") + path + QLatin1Char(' ') + problem;
    if (!kept.isEmpty())
        text += QStringLiteral("\n原文件已保留为：") + kept;
    reportStartupError(QCoreApplication::translate("main", "错误"), text);
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    installStartMessageHandler();
    SingleApplication app(argc, argv);
    if (app.anotherInstanceAnswered()) {
        StartUp::logAnotherClientRuns(QStringLiteral("单实例检查"));
        return 0;
    }
    if (StartUp::otherClientProcessRuns()) {
        StartUp::logAnotherClientRuns(QStringLiteral("进程检查"));
        return 0;
    }

    const QString dataFolder = StartUp::dataFolderPath();
    StartUp::prepareDataFolder(dataFolder);
    qInstallMessageHandler(logMessageHandler);
    if (!app.instanceProblem().isEmpty())
        qWarning().noquote() << QStringLiteral("单实例检查：") + app.instanceProblem()
                                    + (app.instanceListening() ? QStringLiteral("，已收回该名称")
                                                              : QStringLiteral("，本次启动照常运行，再次启动时无法找到本客户端"));
    const QString registryProblem = StartUp::registryProblem();
    if (!registryProblem.isEmpty())
        reportStartupError(QCoreApplication::translate("main", "错误"),
                           registryProblem + QStringLiteral("\n数据文件夹：") + dataFolder);

    QStringList arguments; // what the application object left after taking its own options
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!StartUp::skipsVersionCheck(arguments)) {
        int exitCode = 0;
        if (checkVersion(&exitCode) == VersionOutcome::End)
            return exitCode;
    }

    StartUp::logRunBanner();

    QTranslator translator;
    StartUp::installTranslator(translator);
    QTranslator qtTranslator;
    StartUp::installQtTranslator(qtTranslator);

    QSplashScreen splash(QPixmap(QStringLiteral(":/resources/4.5.3/logo/startLogo.png")));
    splash.setEnabled(false);
    splash.show();

    if (!databaseOpens(dataFolder))
        return 1;

    // The root owns every thread of the run and outlives the windows; the window joins itself to
    // the root before the root starts the store.
    ClientRoot root;
    LoginDlg login(&root);
    login.setClientVersion(ClientVersion::builtIn());
    root.start();
    splash.finish(&login);
    QObject::connect(&app, &SingleApplication::showUp, &login, &LoginDlg::slotShowCurrentWindow);
    const int code = app.exec();
    root.stopAll();
    const QStringList left = root.leftRunning();
    if (!left.isEmpty()) {
        // A thread past its bound may still use what the windows and the statics would free now.
        CommonFunc::outputLog_Info(QStringLiteral("退出时仍有线程未结束，进程直接结束：") + left.join(QStringLiteral(", ")));
        std::_Exit(code);
    }
    return code;
}
