/*
 * Checks two text helpers behind the log: the name given to a request's module and command
 * numbers, and the masking of secret values in text. Qt Test pairs each slot with its _data
 * function and runs it once per row, so a new case is a new row. The rows share no state.
 */
#include "LogMask.h"
#include "RequestName.h"

#include <QtTest>

class tst_RequestName : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void maskedLogText_data();
    void maskedLogText();
};

// Expected names are the module's text, a space, then the command's text; the space stays when the
// command has none.
void tst_RequestName::names_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QString>("name");
    QTest::newRow("order list") << 1 << 0 << QStringLiteral("订单 获取用户订单列表");
    QTest::newRow("business heartbeat") << 255 << 0 << QStringLiteral("用户 心跳");
    QTest::newRow("file-server heartbeat") << 10 << 1000 << QStringLiteral("文件服务器 心跳");
    QTest::newRow("farm enabled") << 20 << 2010 << QStringLiteral("文件服务器 启用农场");
    QTest::newRow("sessionId under module 0") << 0 << 50 << QStringLiteral("Lumeno网用户 ");
    // 828 has a command text under 7 but none under 247, so the lookup must use both numbers.
    QTest::newRow("828 under 247") << 247 << 828 << QStringLiteral("线下项目和订单 ");
    QTest::newRow("828 under 7") << 7 << 828 << QStringLiteral("提交项目订单 手动补帧");
    QTest::newRow("unnamed web-disk command") << 13 << 1312 << QStringLiteral("网盘 ");
    QTest::newRow("unnamed offline command") << 247 << 872 << QStringLiteral("线下项目和订单 ");
    // QCOMPARE treats a null and an empty QString as equal, so either passes.
    QTest::newRow("unknown module") << 3 << 0 << QString();
    QTest::newRow("full-width punctuation") << 11 << 1102 << QStringLiteral("上传 上传结束，校验");
    QTest::newRow("ascii parentheses") << 13 << 1311 << QStringLiteral("网盘 获取网盘目录(BS)");
    QTest::newRow("offline upload") << 11 << 1107 << QStringLiteral("上传 开始上传（线下）");
}

void tst_RequestName::names()
{
    QFETCH(int, module);
    QFETCH(int, cmd);
    QFETCH(QString, name);
    QCOMPARE(getRequestName(module, cmd), name);
}

void tst_RequestName::maskedLogText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    QTest::newRow("json strings") << QStringLiteral(R"({"nickname":"li","sessionId":"s3cr3t","uuid":"u-1"})")
                                  << QStringLiteral(R"({"nickname":"li","sessionId":"***","uuid":"***"})");
    // The bare number turns into a quoted string, and the spaces around the colon survive.
    QTest::newRow("json number and spaces") << QStringLiteral(R"({"code" : 123456, "state":1})")
                                            << QStringLiteral(R"({"code" : "***", "state":1})");
    // The value ends at the first unescaped quote; stopping at \" would leave b in the output.
    QTest::newRow("escaped quote") << QStringLiteral(R"({"password":"a\"b","x":1})")
                                   << QStringLiteral(R"({"password":"***","x":1})");
    QTest::newRow("letter case") << QStringLiteral(R"({"TOKEN":"t"})") << QStringLiteral(R"({"TOKEN":"***"})");
    // Keys match whole: errorcode merely ends in code.
    QTest::newRow("similar key kept") << QStringLiteral(R"({"errorcode":"7"})") << QStringLiteral(R"({"errorcode":"7"})");
    // The } inside the string must not count as a closing brace, or the tail of the object would
    // remain.
    QTest::newRow("object value whole") << QStringLiteral(R"({"token":{"a":"x","b":[1,"}"]},"n":2})")
                                        << QStringLiteral(R"({"token":"***","n":2})");
    QTest::newRow("array value, nested key") << QStringLiteral(R"({"rows":[{"sign":["p","q"],"id":1}]})")
                                             << QStringLiteral(R"({"rows":[{"sign":"***","id":1}]})");
    // A secret word counts only as a key; the literal true under code is masked too.
    QTest::newRow("secret word as a value kept") << QStringLiteral(R"({"kind":"password","code":true})")
                                                 << QStringLiteral(R"({"kind":"password","code":"***"})");
    // With no closing quote the value runs to the end of the text, and the mask supplies the
    // quote.
    QTest::newRow("cut text") << QStringLiteral(R"({"password":"abc)") << QStringLiteral(R"({"password":"***")");
    QTest::newRow("text after json") << QStringLiteral(R"(登录申请{"password":"d41d","userName":"demo"} 完)")
                                     << QStringLiteral(R"(登录申请{"password":"***","userName":"demo"} 完)");
    // Query values end at & and get the mask without quotes.
    QTest::newRow("query items") << QStringLiteral("http://h/api/balance.php?token=abc&sign=0f&x=1")
                                 << QStringLiteral("http://h/api/balance.php?token=***&sign=***&x=1");
}

void tst_RequestName::maskedLogText()
{
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QCOMPARE(maskSecrets(text), masked);
}

QTEST_GUILESS_MAIN(tst_RequestName)
#include "tst_RequestName.moc"
