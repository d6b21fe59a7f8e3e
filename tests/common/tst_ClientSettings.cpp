// The one settings wrapper: one key, the values several parts read.

#include "ClientSettings.h"
#include "CommonFunc.h"
#include "QtRegistry.h"
#include "TempEnv.h"

#include <QtTest>

class tst_ClientSettings : public QObject
{
    Q_OBJECT

private slots:
    void oneKeyForEveryReader();
    void values_data();
    void values();
};

void tst_ClientSettings::oneKeyForEveryReader()
{
    TempEnv env;
    // Both classes offer the key; if they differed, a value written through one would be missing
    // for readers of the other.
    QCOMPARE(CommonFunc::settingsKey(), ClientSettings::settingsKey());
    // Written once through the wrapper, then read back by three routes: the registry call with the
    // key spelled out, the wrapper's own getter, and CommonFunc::readReg().
    QVERIFY(ClientSettings::write(QStringLiteral("InstallDir"), QStringLiteral("/opt/korvane")));
    // The store takes "Software" and "SOFTWARE" as one key.
    QCOMPARE(platform::regReadString(platform::RegHive::CurrentUser, QStringLiteral("Software\\Halvorn\\ZUDuvizi\\Settings"),
                                     QStringLiteral("InstallDir")),
             QStringLiteral("/opt/korvane"));
    QCOMPARE(ClientSettings::installDir(), QStringLiteral("/opt/korvane"));
    QCOMPARE(CommonFunc::readReg(CommonFunc::settingsKey(), QStringLiteral("InstallDir")), QStringLiteral("/opt/korvane"));
}

void tst_ClientSettings::values_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("thirdPart");
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("partner");
    // Empty texts mean that the value is not written, so this row shows what the getters give for
    // missing values.
    QTest::newRow("defaults") << QString() << QString() << false << false;
    QTest::newRow("english partner") << QStringLiteral("en-us") << QStringLiteral("LumenoRender") << true << true;
    // Both texts differ from the row above in letter case alone and must match nothing: the
    // comparisons are exact.
    QTest::newRow("case counts") << QStringLiteral("EN-US") << QStringLiteral("lumenorender") << false << false;
}

void tst_ClientSettings::values()
{
    QFETCH(QString, language);
    QFETCH(QString, thirdPart);
    QFETCH(bool, english);
    QFETCH(bool, partner);
    TempEnv env;
    // Skipping the write keeps a missing value apart from one stored as an empty text.
    if (!language.isEmpty())
        QVERIFY(ClientSettings::write(QStringLiteral("Language"), language));
    if (!thirdPart.isEmpty())
        QVERIFY(ClientSettings::write(QStringLiteral("ThirdPart"), thirdPart));
    QCOMPARE(ClientSettings::language(), language);
    QCOMPARE(ClientSettings::isEnglish(), english);
    QCOMPARE(ClientSettings::isPartnerEdition(), partner);
    // The second reader of "ThirdPart" has to agree with the wrapper in every row.
    QCOMPARE(CommonFunc::isThirdPartVer(), partner);
}

QTEST_GUILESS_MAIN(tst_ClientSettings)
#include "tst_ClientSettings.moc"
