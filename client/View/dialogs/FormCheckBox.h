#pragma once
// The check-box cell of a table row: a selection marker strip and a check box; a click reports
// the row it was made for.

#include <QWidget>

class QCheckBox;

class FormCheckBox : public QWidget
{
    Q_OBJECT
public:
    explicit FormCheckBox(int row, QWidget *parent = nullptr);
    ~FormCheckBox() override;

    void setChecked(bool checked);
    bool isChecked() const;
    void setSelectedColor();
    QCheckBox *checkBox() const { return m_checkBox; }

signals:
    void signalClicked(int row, int col);

public slots:
    void slotCheckBoxClicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QCheckBox *m_checkBox = nullptr;
    int row;
};
