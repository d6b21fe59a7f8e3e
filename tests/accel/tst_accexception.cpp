// The failure record: the Win32-to-HRESULT rule, the message layout, truncation, and what an
// export answers for each failure that reaches it.

#include "CQzvException.h"
#include "ExportResult.h"

#include <stdexcept>

#include <QtTest>

class TestAccException : public QObject
{
    Q_OBJECT
private slots:
    void win32Rule_data();
    void win32Rule();
    void messageWithSystemText();
    void messageWithoutSystemText();
    void truncation_data();
    void truncation();
    void otherExceptions();
    void exportResult_data();
    void exportResult();
};

// Zero and negative values pass as they are, and an HRESULT failure is negative when read as
// qint32, so it is not wrapped twice. A positive value keeps its low 16 bits under 0x80070000:
// 0x12345 becomes 0x80072345.
void TestAccException::win32Rule_data()
{
    QTest::addColumn<qint32>("error");
    QTest::addColumn<quint32>("code");
    QTest::newRow("0 passes") << 0 << 0u;
    QTest::newRow("2") << 2 << 0x80070002u;
    QTest::newRow("-5 passes") << -5 << quint32(-5);
    QTest::newRow("already an HRESULT") << qint32(0x80070002u) << 0x80070002u;
    QTest::newRow("high bits dropped") << 0x12345 << 0x80072345u;
}

void TestAccException::win32Rule()
{
    QFETCH(qint32, error);
    QFETCH(quint32, code);
    try {
        // The macro records the place it is used at. File() gives the bare file name without the
        // directory, so the comparison does not depend on where the sources are built.
        QZV_THROW_WIN32(error, "CTest::Raise");
    } catch (const CQzvException &e) {
        QCOMPARE(quint32(e.Code()), code);
        QCOMPARE(QByteArray(e.Function()), QByteArray("CTest::Raise"));
        QCOMPARE(QByteArray(e.File()), QByteArray("tst_accexception.cpp"));
        QVERIFY(e.Line() > 0);
        // Leaving here keeps QFAIL below for the one case where the macro raised nothing.
        return;
    }
    QFAIL("nothing raised");
}

void TestAccException::messageWithSystemText()
{
    const CQzvException e(wincode::hresultFromWin32(2), 255, "accEngine.cpp", "CEngine::Open");
    char16_t buffer[512];
    // Starts non-zero so that the reset to 0 can be seen; the failing call in the next test has to
    // reset it as well.
    quint32 help = 7;
    QVERIFY(e.GetErrorMessage(buffer, 512, &help));
    QCOMPARE(help, 0u);
    QCOMPARE(QString::fromUtf16(buffer),
             QStringLiteral("ERROR: 0x80070002 @ CEngine::Open (accEngine.cpp: 255)\n"
                            "The system cannot find the file specified.\r\n"));
    QCOMPARE(e.ErrorMessage(), QString::fromUtf16(buffer));
}

void TestAccException::messageWithoutSystemText()
{
    // A private facility code the system has no text for.
    const CQzvException e(qint32(0xA0041234u), 1, "x.cpp", "CX::Y");
    // Filled beforehand to show that a failed call empties the text. A caller that ignores the
    // result then prints nothing instead of old characters.
    char16_t buffer[16] = {u'x', u'y'};
    quint32 help = 9;
    QVERIFY(!e.GetErrorMessage(buffer, 16, &help));
    QCOMPARE(buffer[0], char16_t(0));
    QCOMPARE(help, 0u);
    QVERIFY(e.ErrorMessage().isEmpty());
    // No buffer at all is fine too.
    QVERIFY(!e.GetErrorMessage(nullptr, 0));
}

void TestAccException::truncation_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("1") << 1;
    QTest::newRow("10") << 10;
    QTest::newRow("40") << 40;
}

// The size counts the terminator, so a buffer of 10 gets the first 9 characters and a zero, and a
// buffer of 1 only the zero. Cutting the text is still a success.
void TestAccException::truncation()
{
    QFETCH(int, size);
    const CQzvException e(wincode::HR_FILE_NOT_FOUND, 12, "f.cpp", "CEngine::GetVersion");
    // Four marker characters lie behind the size passed in; the first of them must survive the
    // call.
    std::vector<char16_t> buffer(std::size_t(size) + 4, u'#');
    QVERIFY(e.GetErrorMessage(buffer.data(), quint32(size)));
    const QString full = e.ErrorMessage();
    QCOMPARE(buffer[std::size_t(size) - 1], char16_t(0));
    QCOMPARE(QString::fromUtf16(buffer.data()), full.left(size - 1));
    QCOMPARE(buffer[std::size_t(size)], u'#'); // nothing written past the buffer
}

void TestAccException::otherExceptions()
{
    // Running out of memory has its own code, E_OUTOFMEMORY, and other standard exceptions become
    // E_UNEXPECTED. A record hands back its code untouched, even one like 5 that is no failure
    // HRESULT.
    QCOMPARE(quint32(HResultFromException(std::bad_alloc())), 0x8007000Eu);
    QCOMPARE(quint32(HResultFromException(std::runtime_error("x"))), 0x8000FFFFu);
    QCOMPARE(quint32(HResultFromException(CQzvException(5, 1, "a", "b"))), 5u);
}

// The failures are named by strings because a throw cannot be stored in a data column; the test
// turns the name back into the throw. The first row answers 1, not 0, to show that a non-zero
// success value also gets through unchanged.
void TestAccException::exportResult_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<quint32>("result");
    QTest::newRow("none: the call's own answer") << "none" << 0x00000001u;
    QTest::newRow("record: file not found") << "notFound" << 0x80070002u;
    QTest::newRow("record: invalid data") << "invalid" << 0x8007000Du;
    QTest::newRow("record of E_OUTOFMEMORY") << "recordOom" << 0x8007000Eu;
    QTest::newRow("allocation failed") << "badAlloc" << 0x8007000Eu;
    QTest::newRow("another exception") << "runtime" << 0x8000FFFFu;
    QTest::newRow("not an exception") << "int" << 0x8000FFFFu;
}

void TestAccException::exportResult()
{
    QFETCH(QString, failure);
    QFETCH(quint32, result);
    // Whatever the call throws has to end up as a return value here, since an exception must not
    // leave an export. That includes the thrown int, which a handler for std::exception alone
    // would miss.
    const std::int32_t got = ResultOfCall([&]() -> std::int32_t {
        if (failure == QLatin1String("notFound"))
            QZV_THROW_WIN32(2, "Export");
        if (failure == QLatin1String("invalid"))
            QZV_THROW_WIN32(13, "Export");
        if (failure == QLatin1String("recordOom"))
            QZV_THROW(wincode::E_OUTOFMEMORY_, "Export");
        if (failure == QLatin1String("badAlloc"))
            throw std::bad_alloc();
        if (failure == QLatin1String("runtime"))
            throw std::runtime_error("x");
        if (failure == QLatin1String("int"))
            throw 7;
        return 1;
    });
    QCOMPARE(quint32(got), result);
}

QTEST_GUILESS_MAIN(TestAccException)
#include "tst_accexception.moc"
