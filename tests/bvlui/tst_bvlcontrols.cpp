// The library's own controls: the combo box's arrow by state and its list's colours, the group
// box's caption, and the edit that centres its text once its frame is recalculated.

#include "CCustomComboBox.h"
#include "CCustomGroupBox.h"
#include "CVEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QtTest>

class TestBvlControls : public QObject
{
    Q_OBJECT

private slots:
    void comboArrowByState();
    void comboListColours();
    void disabledComboIsGrey();
    void groupBoxCaption();
    void editCentresAfterRecalc_data();
    void editCentresAfterRecalc();
};

void TestBvlControls::comboArrowByState()
{
    QWidget owner;
    auto *box = new CCustomComboBox(&owner, 22082);
    box->addItems({QStringLiteral("a"), QStringLiteral("b")});
    box->setGeometry(10, 10, 150, 25);
    box->SetArrowColor(QColor(0x8A, 0xA2, 0x07));
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QCOMPARE(box->objectName(), QStringLiteral("22082"));
    box->clearFocus(); // the window gave its first control the focus
    QCOMPARE(box->CurrentArrowState(), CCustomComboBox::ArrowNormal);
    box->setFocus();
    QTRY_COMPARE(box->CurrentArrowState(), CCustomComboBox::ArrowHighlighted);
    // Dropped wins over highlighted (mouse over or focus).
    box->showPopup();
    QCOMPARE(box->CurrentArrowState(), CCustomComboBox::ArrowDropped);
    box->hidePopup();
    QCOMPARE(box->CurrentArrowState(), CCustomComboBox::ArrowHighlighted);
    box->setEnabled(false);
    QCOMPARE(box->CurrentArrowState(), CCustomComboBox::ArrowDisabled);
    QCOMPARE(box->ArrowColour(CCustomComboBox::ArrowNormal), QColor(0x8A, 0xA2, 0x07));
    QVERIFY(box->ArrowColour(CCustomComboBox::ArrowDisabled) != QColor(0x8A, 0xA2, 0x07));
}

void TestBvlControls::comboListColours()
{
    CCustomComboBox box;
    // Never set: the system's window colours.
    QCOMPARE(box.ListBackground(), QApplication::palette().color(QPalette::Base));
    QCOMPARE(box.ListText(), QApplication::palette().color(QPalette::Text));
    box.SetBackColor(QColor(0xF1, 0xF7, 0xEC));
    box.SetTextColor(QColor(0x8E, 0x8E, 0x8E));
    QCOMPARE(box.ListBackground(), QColor(0xF1, 0xF7, 0xEC));
    QCOMPARE(box.view()->palette().color(QPalette::Base), QColor(0xF1, 0xF7, 0xEC));
    QCOMPARE(box.view()->palette().color(QPalette::Text), QColor(0x8E, 0x8E, 0x8E));
}

void TestBvlControls::disabledComboIsGrey()
{
    CCustomComboBox box;
    box.resize(150, 25);
    box.SetArrowColor(QColor(0x8A, 0xA2, 0x07));
    box.setEnabled(false);
    const QImage image = box.grab().toImage();
    // Not a single pixel of the green frame or arrow.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QVERIFY2(image.pixelColor(x, y) != QColor(0x8A, 0xA2, 0x07), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
}

void TestBvlControls::groupBoxCaption()
{
    CCustomGroupBox box;
    box.resize(200, 80);
    box.m_crCaptionBack = QColor(0xFE, 0xFF, 0xFC);
    box.grab();
    QCOMPARE(box.Caption(), QString()); // an empty text: the frame only
    box.setText(QStringLiteral("Teaming"));
    box.grab();
    QCOMPARE(box.Caption(), QStringLiteral(" Teaming "));
    // A text that changes after the first caption: the first stays.
    box.setText(QStringLiteral("Other"));
    box.grab();
    QCOMPARE(box.Caption(), QStringLiteral(" Teaming "));
}

void TestBvlControls::editCentresAfterRecalc_data()
{
    QTest::addColumn<int>("height");
    QTest::newRow("tall box") << 40;
    QTest::newRow("lower than the text: no offset") << 8;
}

void TestBvlControls::editCentresAfterRecalc()
{
    QFETCH(int, height);
    CVEdit edit;
    QFont f = edit.font();
    f.setPixelSize(14);
    edit.setFont(f);
    edit.resize(200, height);
    // A font without a recalculation: at the top, as a plain edit.
    QCOMPARE(edit.alignment() & Qt::AlignVertical_Mask, Qt::AlignTop);
    QVERIFY(edit.TopBand().isNull());
    edit.RecalcFrame();
    QCOMPARE(edit.alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
    const int textH = edit.fontMetrics().boundingRect(QStringLiteral("Ky")).height();
    const int pad = qMax(0, (height - 2 - textH) / 2);
    QCOMPARE(edit.textMargins().top(), pad);
    QCOMPARE(edit.textMargins().bottom(), pad);
    QCOMPARE(edit.BottomBand().top(), 1 + pad + textH);
    QCOMPARE(edit.BottomBand().bottom(), height - 2);
}

QTEST_MAIN(TestBvlControls)
#include "tst_bvlcontrols.moc"
