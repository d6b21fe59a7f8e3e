// The per-user protection of saved secrets: AES-256-GCM under a private key file.

#include "ProtectedData.h"
#include "TempEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>

// Encrypts and decrypts short secrets through platform::protectData and unprotectData, checking
// the returned text and the key file on disk. Tests build a TempEnv before the first platform
// call, since the key file is expected under its registry directory. Protecting has to come first
// where a test needs a key, because reading must not create one. The _data slots supply rows, and
// Qt Test runs the matching slot once for each.
class tst_ProtectedData : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void keyFileIsPrivate();
    void changedTextIsRefused_data();
    void changedTextIsRefused();
    void otherKeyCannotRead();
    void readingNeverCreatesAKey();
    void widerKeyFileIsNarrowed();
    void concurrentFirstUseSharesOneKey();
};

void tst_ProtectedData::roundTrip_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("digest") << QByteArray("0123456789abcdef0123456789abcdef");
    QTest::newRow("empty") << QByteArray();
    // The explicit length keeps all three bytes; without it the leading zero would end the string
    // and repeat the empty row.
    QTest::newRow("binary") << QByteArray("\x00\x01\xff", 3);
}

void tst_ProtectedData::roundTrip()
{
    QFETCH(QByteArray, plain);
    TempEnv env;
    const QString a = platform::protectData(plain);
    const QString b = platform::protectData(plain);
    QVERIFY(!a.isEmpty());
    QVERIFY(a != b);  // a fresh nonce every time
    // Every byte array contains the empty one, so the empty row searches for two control bytes
    // that Base64 text cannot hold.
    QVERIFY(!a.toLatin1().contains(plain.isEmpty() ? QByteArray("\x01\x02") : plain));
    QByteArray back;
    QVERIFY(platform::unprotectData(a, &back));
    QCOMPARE(back, plain);
    QVERIFY(platform::unprotectData(b, &back));
    QCOMPARE(back, plain);
}

void tst_ProtectedData::keyFileIsPrivate()
{
    TempEnv env;
    QVERIFY(!platform::protectData("x").isEmpty());
    const QString key = platform::protectedDataKeyFile();
    QVERIFY(key.startsWith(env.registryDir()));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(key).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QCOMPARE(qint64(st.st_size), qint64(32));
}

void tst_ProtectedData::changedTextIsRefused_data()
{
    QTest::addColumn<int>("position");
    QTest::newRow("version byte") << 0;
    QTest::newRow("nonce") << 3;
    QTest::newRow("cipher text") << 14;
    // -1 stands for the last byte, whatever the total length.
    QTest::newRow("tag") << -1;
}

void tst_ProtectedData::changedTextIsRefused()
{
    QFETCH(int, position);
    TempEnv env;
    QByteArray raw = QByteArray::fromBase64(platform::protectData("0123456789abcdef0123456789abcdef").toLatin1());
    const int at = position < 0 ? raw.size() - 1 : position;
    // Flipping the lowest bit guarantees a different byte, whatever value was there.
    raw[at] = char(raw.at(at) ^ 0x01);
    // Filled beforehand so that the isEmpty check proves a refused read clears the output.
    QByteArray back = "untouched";
    QVERIFY(!platform::unprotectData(QString::fromLatin1(raw.toBase64()), &back));
    QVERIFY(back.isEmpty());
    QVERIFY(!platform::unprotectData(QStringLiteral("not base64 at all!"), &back));
    QVERIFY(!platform::unprotectData(QString(), &back));
}

void tst_ProtectedData::otherKeyCannotRead()
{
    QString text;
    {
        TempEnv first;
        text = platform::protectData("secret");
    }
    TempEnv second;
    // With a key present here, the refusal below comes from the wrong key, not from a missing one.
    QVERIFY(!platform::protectData("other").isEmpty());  // this user's own key
    QByteArray back;
    QVERIFY(!platform::unprotectData(text, &back));
}

void tst_ProtectedData::readingNeverCreatesAKey()
{
    TempEnv env;
    QByteArray back;
    QVERIFY(!platform::unprotectData(QStringLiteral("AQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=="), &back));
    QVERIFY(!QFile::exists(platform::protectedDataKeyFile()));
}

void tst_ProtectedData::widerKeyFileIsNarrowed()
{
    TempEnv env;
    const QString text = platform::protectData("secret");
    const QString key = platform::protectedDataKeyFile();
    QVERIFY(::chmod(QFile::encodeName(key).constData(), 0644) == 0);
    QByteArray back;
    // Only this read runs between the chmod and the stat, so reading alone must restore 0600.
    QVERIFY(platform::unprotectData(text, &back));
    QCOMPARE(back, QByteArray("secret"));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(key).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
}

void tst_ProtectedData::concurrentFirstUseSharesOneKey()
{
    TempEnv env;
    QList<QThread *> threads;
    QStringList texts;
    QMutex mutex;
    for (int i = 0; i < 8; ++i) {
        threads << QThread::create([&mutex, &texts]() {
            // Called outside the lock so that first uses can overlap; the mutex guards only the
            // shared list.
            const QString t = platform::protectData("same");
            QMutexLocker lock(&mutex);
            texts << t;
        });
    }
    for (QThread *t : threads)
        t->start();
    for (QThread *t : threads) {
        QVERIFY(t->wait(5000));
        delete t;
    }
    // Every thread has been joined by now, so the list is read without the mutex.
    QCOMPARE(texts.size(), 8);
    for (const QString &t : texts) {
        QByteArray back;
        // Had two threads kept different keys, texts made under the one not stored would fail
        // here.
        QVERIFY(platform::unprotectData(t, &back));
        QCOMPARE(back, QByteArray("same"));
    }
}

QTEST_GUILESS_MAIN(tst_ProtectedData)
#include "tst_ProtectedData.moc"
