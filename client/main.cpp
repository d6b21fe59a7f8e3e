// The client's start-up, strictly in this order: single instance, process count, data folder and
// daily log, message handler, version check (skipped by "notupdate"), run banner, translator,
// splash, database check, login window.

#include "ClientVersion.h"
#include "CommonFunc.h"
#include "DailyLog.h"
#include "Dialog.h"
#include "Form.h"
#include "LoginDlg.h"
#include "SingleApplication.h"
#include "StartUp.h"
#include "VersionValidator.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QSplashScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTranslator>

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

void installTranslator(QTranslator &translator)
{
    if (CommonFunc::readReg(CommonFunc::settingsKey(), QStringLiteral("Language")) != QLatin1String("en-us"))
        return;
    qDebug("------------------------------------------En Version-------------------------------------");
    const QString file = StartUp::translationFile();
    qDebug().noquote() << (QLatin1Char('"') + file + QLatin1Char('"'));
    if (QFileInfo::exists(file))
        translator.load(file);
    QCoreApplication::installTranslator(&translator);
}

// The database component opens its own connection later; this only proves that the file opens.
bool databaseOpens(const QString &dataFolder)
{
    const QString path = dataFolder + QStringLiteral("/qd4_2") + QStringLiteral(".db");
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(path);
        opened = db.open();
        if (!opened)
            qCritical().noquote() << QString(QStringLiteral("无法打开数据库：") + path) << db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    return opened;
}

} // namespace

int main(int argc, char *argv[])
{
    SingleApplication app(argc, argv);
    if (app.anotherInstanceAnswered())
        return 0;
    if (StartUp::otherClientProcessRuns())
        return 0;

    const QString dataFolder = StartUp::dataFolderPath();
    StartUp::prepareDataFolder(dataFolder);
    qInstallMessageHandler(logMessageHandler);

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
    installTranslator(translator);

    QSplashScreen splash(QPixmap(QStringLiteral(":/resources/4.5.3/logo/startLogo.png")));
    splash.setEnabled(false);
    splash.show();

    if (!databaseOpens(dataFolder))
        return 1;

    LoginDlg login;
    login.setClientVersion(ClientVersion::builtIn());
    splash.finish(&login);
    QObject::connect(&app, &SingleApplication::showUp, &login, &LoginDlg::slotShowCurrentWindow);
    return app.exec();
}
