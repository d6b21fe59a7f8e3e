// Farm texts shown as written: in a rich-text place and on a button, whatever characters they hold.

#include "PlainText.h"

#include <QKeySequence>
#include <QTextDocument>
#include <QtTest>

// Checks that plainTextFor prepares a text for its place so that the user sees the same
// characters: the rich-text form is rendered and read back, the button form is compared with its
// doubled ampersands. An empty text stays empty for both places.
class tst_PlainText : public QObject
{
    Q_OBJECT

private slots:
    void richTextShowsAsWritten_data();
    void richTextShowsAsWritten();
    void buttonHasNoMnemonic_data();
    void buttonHasNoMnemonic();
    void emptyStaysEmpty();
};

void tst_PlainText::richTextShowsAsWritten_data()
{
    QTest::addColumn<QString>("serverText");
    QTest::newRow("plain") << QStringLiteral("余额不足");
    QTest::newRow("markup") << QStringLiteral("<b>bold</b><img src='x'>");
    QTest::newRow("link") << QStringLiteral("<a href='http://evil.example/'>点我</a>");
    // The written entity must show as its four characters, so an ampersand in the text has to be
    // escaped too.
    QTest::newRow("entities") << QStringLiteral("a &lt; b & c > d \"q\" 'a'");
    QTest::newRow("line breaks") << QStringLiteral("第一行\n第二行");
    // HTML folds runs of spaces into one, so they need keeping by other means; toPlainText gives
    // no-break spaces back as plain ones.
    QTest::newRow("runs of spaces") << QStringLiteral("a    b");
    // Left as markup, this would end a span wrapped around the text.
    QTest::newRow("closing span") << QStringLiteral("</span><h1>big</h1>");
}

void tst_PlainText::richTextShowsAsWritten()
{
    QFETCH(QString, serverText);
    const QString markup = plainTextFor(PlainTextPlace::RichText, serverText);
    // A label in its default format takes it as rich text...
    QVERIFY(Qt::mightBeRichText(markup));
    // ...and what it renders is the farm's text, character for character.
    QTextDocument document;
    document.setHtml(markup);
    QCOMPARE(document.toPlainText(), serverText);
    QVERIFY(!markup.contains(QLatin1String("<b>")));
    QVERIFY(!markup.contains(QLatin1String("<a ")));
}

void tst_PlainText::buttonHasNoMnemonic_data()
{
    QTest::addColumn<QString>("serverText");
    QTest::addColumn<QString>("buttonText");
    QTest::newRow("no ampersand") << QStringLiteral("服务器忙") << QStringLiteral("服务器忙");
    QTest::newRow("one") << QStringLiteral("A&B") << QStringLiteral("A&&B");
    // Each ampersand is doubled by itself; a pair is not taken as already escaped.
    QTest::newRow("two in a row") << QStringLiteral("&&x") << QStringLiteral("&&&&x");
    QTest::newRow("at the end") << QStringLiteral("x&") << QStringLiteral("x&&");
}

void tst_PlainText::buttonHasNoMnemonic()
{
    QFETCH(QString, serverText);
    QFETCH(QString, buttonText);
    const QString shown = plainTextFor(PlainTextPlace::Button, serverText);
    QCOMPARE(shown, buttonText);
    // Asks Qt itself: a single & before a character would give an Alt shortcut.
    QVERIFY(QKeySequence::mnemonic(shown).isEmpty());
}

void tst_PlainText::emptyStaysEmpty()
{
    // No wrapper markup around nothing, so a caller can still test the result for emptiness.
    QVERIFY(plainTextFor(PlainTextPlace::RichText, QString()).isEmpty());
    QVERIFY(plainTextFor(PlainTextPlace::Button, QString()).isEmpty());
}

// QTextDocument needs a GUI application for its fonts, so the guiless main will not do.
QTEST_MAIN(tst_PlainText)
#include "tst_PlainText.moc"
