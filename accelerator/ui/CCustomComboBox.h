#pragma once
// A drop-down list with a rounded green frame and a filled arrow whose colour follows the state
// (dropped, highlighted by the mouse or the focus, normal; grey when disabled); its list takes the
// owner's colours, or the system's window colours when the owner set none.

#include <QColor>
#include <QComboBox>

class CCustomComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CCustomComboBox(QWidget *parent = nullptr, int id = 0);

    void SetBackColor(const QColor &colour);
    void SetTextColor(const QColor &colour);
    void SetArrowColor(const QColor &colour);

    enum ArrowState { ArrowDisabled, ArrowDropped, ArrowHighlighted, ArrowNormal };
    ArrowState CurrentArrowState() const;
    QColor ArrowColour(ArrowState state) const;
    bool Dropped() const { return m_dropped; }
    // The list's colours: the owner's, else the system's.
    QColor ListBackground() const;
    QColor ListText() const;

    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void ApplyListColours();

    QColor m_crBorder = QColor(0x8A, 0xA2, 0x07);
    QColor m_crArrow[3]; // dropped, highlighted, normal
    QColor m_crBack;     // invalid: unset
    QColor m_crText;
    bool m_dropped = false;
};
