#pragma once
// The password box: hidden echo, no copying out, and focus signals so the window can keep input
// methods away from the password.

#include <QLineEdit>

class LineEditPassword : public QLineEdit
{
    Q_OBJECT
public:
    explicit LineEditPassword(QWidget *parent = nullptr);

    // Whether the caps-lock hint is showing (this box shows none, so never).
    static bool isBalloonVisible();

signals:
    void signalFocusIn_PassWord();
    void signalFocusOut_PassWord();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};
