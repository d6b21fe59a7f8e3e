#pragma once
// A single-line edit whose text sits in the vertical middle of a tall box: the bands above and
// below the text line are computed when the owner asks for a frame recalculation (after giving
// it a font) and painted in the edit's own colour.

#include <QLineEdit>
#include <QRect>

class CVEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CVEdit(QWidget *parent = nullptr, int id = 0);
    // SetWindowPos with the frame-changed flag: the centring is computed here only.
    void RecalcFrame();
    QRect TopBand() const { return m_rcTopBand; }
    QRect BottomBand() const { return m_rcBottomBand; }

private:
    QRect m_rcBottomBand;
    QRect m_rcTopBand;
};
