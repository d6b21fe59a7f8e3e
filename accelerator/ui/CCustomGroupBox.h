#pragma once
// A group frame with rounded corners and a caption in colours of its own. The caption is taken
// from the text the first time it is painted with one (then kept, with a space on either side).

#include <QColor>
#include <QWidget>

class CCustomGroupBox : public QWidget
{
    Q_OBJECT
public:
    explicit CCustomGroupBox(QWidget *parent = nullptr, int id = 0);

    void setText(const QString &text) { m_windowText = text; update(); }
    QString text() const { return m_windowText; }
    QString Caption() const { return m_strCaption; }

    QString m_strCaption;
    QColor m_crFrame = QColor(0x0B, 0x00, 0x00);
    QColor m_crCaptionBack = QColor(0x01, 0x00, 0x00);
    QColor m_crCaptionText = QColor(0x09, 0x00, 0x00);
    int m_nCaptionIndent = 25;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_windowText;
};
