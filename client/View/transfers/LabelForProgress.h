#pragma once
// The clickable label inside a progress cell: a left release inside it is a click.

#include <QLabel>

class LabelForProgress : public QLabel
{
    Q_OBJECT
public:
    explicit LabelForProgress(QWidget *parent = nullptr);

signals:
    void signalClicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
