// The log masker: secrets as JSON members and as query items, everything else kept as it was.
// The query items are also held against a regular expression of the same rule over many made-up
// texts.

#include "LogMask.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

// Checks the log masker through its three calls: maskSecrets on fixed rows and on generated texts,
// isSecretKey on single names, and bodyForLog on bodies around its size bound. QtTest runs a slot
// once for each row that its partner ending in _data has filled, and the slot fetches the columns
// by name, so names and types in the two must agree. The JSON handling is pinned by fixed rows;
// the query handling is also compared with a regular expression. The slots share no state, so
// their order does not matter.
class tst_LogMask : public QObject
{
    Q_OBJECT

private slots:
    void masks_data();
    void masks();
    void secretKeys_data();
    void secretKeys();
    void queryItemsFollowTheRule();
    void unmaskedTextIsShared();
    void bodiesByTheirSize_data();
    void bodiesByTheirSize();
};

void tst_LogMask::masks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");

    // JSON members.
    QTest::newRow("nothing secret") << QStringLiteral(R"({"error":0,"data":{"list":[1,2]}})")
                                    << QStringLiteral(R"({"error":0,"data":{"list":[1,2]}})");
    // A null QString compares equal to an empty one, so this row accepts either as the result.
    QTest::newRow("empty text") << QString() << QString();
    QTest::newRow("every secret key") << QStringLiteral(R"({"password":"a","sessionId":"b","uuid":"c","token":"d","code":"e","sign":"f"})")
                                      << QStringLiteral(R"({"password":"***","sessionId":"***","uuid":"***","token":"***","code":"***","sign":"***"})");
    // The key is matched without regard to case but written back in its own spelling.
    QTest::newRow("letter case mixed") << QStringLiteral(R"({"SessionID":"b","PassWord":"x"})")
                                       << QStringLiteral(R"({"SessionID":"***","PassWord":"***"})");
    // Not a raw string: the tab, CR and LF are real characters, and they must survive on both
    // sides of the colon.
    QTest::newRow("white space around the colon") << QStringLiteral("{\"token\"\t:\r\n \"t\" }")
                                                  << QStringLiteral("{\"token\"\t:\r\n \"***\" }");
    // A bare value becomes a quoted "***", so the member is still valid JSON; -1.5e3 has to go as
    // one value, sign and exponent included.
    QTest::newRow("null, true and numbers") << QStringLiteral(R"({"code":null,"sign":true,"uuid":-1.5e3,"n":0})")
                                            << QStringLiteral(R"({"code":"***","sign":"***","uuid":"***","n":0})");
    QTest::newRow("bare value last") << QStringLiteral(R"({"code":42})") << QStringLiteral(R"({"code":"***"})");
    // Here a comma or a bracket follows the strings instead of a colon, so they are array values
    // and stay.
    QTest::newRow("key without colon is a value") << QStringLiteral(R"(["token","code"])")
                                                  << QStringLiteral(R"(["token","code"])");
    // The whole name must match: one letter more, one less or a prefix makes it another key.
    QTest::newRow("longer and shorter keys kept") << QStringLiteral(R"({"tokens":"1","cod":"2","user_token":"3"})")
                                                  << QStringLiteral(R"({"tokens":"1","cod":"2","user_token":"3"})");
    // The text holds two backslashes before the quote. They pair up, so the quote does close the
    // value; taken as escaped, it would carry the mask on into member x.
    QTest::newRow("escaped backslash ends the value") << QStringLiteral(R"({"sign":"a\\","x":"y"})")
                                                      << QStringLiteral(R"({"sign":"***","x":"y"})");
    QTest::newRow("braces inside a masked string") << QStringLiteral(R"({"token":"}{][","n":1})")
                                                   << QStringLiteral(R"({"token":"***","n":1})");
    // The object is replaced as one value, its inner token with it, and scanning resumes at the
    // comma before k.
    QTest::newRow("nested secrets in a masked object") << QStringLiteral(R"({"uuid":{"token":"x"},"k":"v"})")
                                                       << QStringLiteral(R"({"uuid":"***","k":"v"})");
    // With nothing after the colon there is no value to replace, and no mask is made up for it.
    QTest::newRow("cut after the colon") << QStringLiteral(R"({"token":)") << QStringLiteral(R"({"token":)");
    // An object that never closes is masked to the end of the text, so the result has no closing
    // brace either.
    QTest::newRow("cut object") << QStringLiteral(R"({"token":{"a":1)") << QStringLiteral(R"({"token":"***")");
    QTest::newRow("Chinese around") << QStringLiteral(R"(收到结果{"msg":"成功","token":"令牌"}。)")
                                    << QStringLiteral(R"(收到结果{"msg":"成功","token":"***"}。)");
    QTest::newRow("two objects on a line") << QStringLiteral(R"({"code":1} {"code":2})")
                                           << QStringLiteral(R"({"code":"***"} {"code":"***"})");

    // Query items.
    QTest::newRow("query at the start") << QStringLiteral("token=abc") << QStringLiteral("token=***");
    // An empty value is masked as well, and the & that ends it still opens the next item.
    QTest::newRow("query empty value") << QStringLiteral("a?code=&sign=1") << QStringLiteral("a?code=***&sign=***");
    QTest::newRow("query after white space") << QStringLiteral("发送 uuid=u1 sessionid=s2\tx")
                                             << QStringLiteral("发送 uuid=*** sessionid=***\tx");
    // A key counts right after the start, ?, & or white space, and with = directly behind it;
    // mycode, codes and xtoken each break one side of that.
    QTest::newRow("query key inside a word kept") << QStringLiteral("?mycode=1&codes=2&xtoken=3")
                                                  << QStringLiteral("?mycode=1&codes=2&xtoken=3");
    QTest::newRow("query value runs to & or space") << QStringLiteral("?sign=a=b/c#d&x=1")
                                                    << QStringLiteral("?sign=***&x=1");
    QTest::newRow("query letter case") << QStringLiteral("?PASSWORD=p&Token=t") << QStringLiteral("?PASSWORD=***&Token=***");
    QTest::newRow("query after a masked json member")
        << QStringLiteral(R"({"code":"1"} url?token=z)") << QStringLiteral(R"({"code":"***"} url?token=***)");
    QTest::newRow("equals without a key") << QStringLiteral("=== a = b") << QStringLiteral("=== a = b");
}

void tst_LogMask::masks()
{
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QCOMPARE(maskSecrets(text), masked);
}

void tst_LogMask::secretKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("secret");
    QTest::newRow("password") << QStringLiteral("password") << true;
    QTest::newRow("sessionId") << QStringLiteral("sessionId") << true;
    QTest::newRow("UUID") << QStringLiteral("UUID") << true;
    QTest::newRow("token") << QStringLiteral("token") << true;
    QTest::newRow("code") << QStringLiteral("code") << true;
    QTest::newRow("sign") << QStringLiteral("sign") << true;
    // U+017F is its own lower case, so a comparison by lower-casing would miss it; Unicode case
    // folding maps it to s.
    QTest::newRow("long s folds to s") << QStringLiteral("\u017Fign") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("signature") << QStringLiteral("signature") << false;
    QTest::newRow("prefix") << QStringLiteral("pass") << false;
    QTest::newRow("with a space") << QStringLiteral("code ") << false;
}

void tst_LogMask::secretKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, secret);
    QCOMPARE(isSecretKey(key), secret);
}

// Texts made of URL and log pieces, without JSON quotes: the query masking alone decides, and it
// must be the rule "(start, ?, & or white space) key= value up to & or white space".
void tst_LogMask::queryItemsFollowTheRule()
{
    // Group 1 is the separator, group 2 the key with its =, group 3 the value. The value stops
    // before & or white space, which leaves that character to be group 1 of the next match, as in
    // token=a&sign=b.
    static const QRegularExpression rule(
        QStringLiteral(R"re((^|[?&\s])((?:password|sessionid|uuid|token|code|sign)=)([^&\s]*))re"),
        QRegularExpression::CaseInsensitiveOption);
    // Joined at random, the pieces give real items such as ?Code=1 and near misses such as
    // mytoken= or sign without =.
    const QStringList pieces = {QStringLiteral("token"), QStringLiteral("Code"), QStringLiteral("sign"),
                                QStringLiteral("uuid"), QStringLiteral("sessionId"), QStringLiteral("password"),
                                QStringLiteral("x"), QStringLiteral("="), QStringLiteral("&"), QStringLiteral("?"),
                                QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("\n"), QStringLiteral("ab"),
                                QStringLiteral("农场"), QStringLiteral("/"), QStringLiteral("1"), QStringLiteral("my")};
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator gen(20261215);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // The upper bound is exclusive: 1 to 13 pieces.
        const int n = int(gen.bounded(1, 14));
        for (int i = 0; i < n; ++i)
            text += pieces.at(int(gen.bounded(pieces.size())));
        QString expected = text;
        expected.replace(rule, QStringLiteral("\\1\\2***"));
        const QString masked = maskSecrets(text);
        if (masked != expected)
            QFAIL(qPrintable(QStringLiteral("[%1] gave [%2], wanted [%3]").arg(text, masked, expected)));
    }
}

// A line without secrets comes back as the same string (no copy on the per-frame path).
void tst_LogMask::unmaskedTextIsShared()
{
    // The closing a=b makes the query side meet an = whose key is not secret.
    const QString text = QStringLiteral(R"({"error":0,"msg":"ok","list":[{"id":1}]} and a=b)");
    const QString masked = maskSecrets(text);
    QCOMPARE(masked, text);
    // Equal text would also pass for a copy; equal buffer addresses prove the sharing. constData()
    // is used because it does not detach.
    QCOMPARE(masked.constData(), text.constData());
}

// A small body is logged whole (to its first NUL, secrets masked); a large one by its size and
// command, whatever it holds.
void tst_LogMask::bodiesByTheirSize_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("logged");

    // The frame around the filler is 6 bytes in front and 2 behind, hence the 8 taken off to land
    // exactly on the bound.
    const QByteArray atLimit = "{\"a\":\"" + QByteArray(kLoggedBodyBytes - 8, 'x') + "\"}";
    QTest::newRow("small, a secret masked") << QByteArray(R"({"password":"p","n":1})") << QStringLiteral(R"({"password":"***","n":1})");
    QTest::newRow("empty") << QByteArray() << QString();
    // The length is given because the constructor would otherwise stop at the NUL: 7 bytes of
    // JSON, the NUL and 4 bytes of tail make 12.
    QTest::newRow("cut at a NUL") << QByteArray("{\"n\":1}\0tail", 12) << QStringLiteral(R"({"n":1})");
    QTest::newRow("exactly at the bound") << atLimit << QString::fromLatin1(atLimit);
    QTest::newRow("one byte more") << QByteArray(atLimit + ' ')
                                   << QStringLiteral("module=247 cmd=801 body of %1 bytes").arg(kLoggedBodyBytes + 1);
    // 21 bytes before the filler, 900000 of it and 2 after give the 900023 in the text.
    QTest::newRow("large, a secret in it") << QByteArray(R"({"token":"t","rows":")" + QByteArray(900000, 'r') + "\"}")
                                           << QStringLiteral("module=247 cmd=801 body of 900023 bytes");
}

void tst_LogMask::bodiesByTheirSize()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, logged);
    QCOMPARE(bodyForLog(body, 247, 801), logged);
}

QTEST_GUILESS_MAIN(tst_LogMask)
#include "tst_LogMask.moc"
