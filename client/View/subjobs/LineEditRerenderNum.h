#pragma once
// The box for the frames to render again: it takes digits, "," and "-" and Backspace only (no
// colon, no space, no paste or other shortcut), Enter confirms, and it has no edit menu.

#include <QLineEdit>

class LineEditRerenderNum : public QLineEdit
{
    Q_OBJECT
public:
    explicit LineEditRerenderNum(QWidget *parent = nullptr);

signals:
    void signalEnterPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};
