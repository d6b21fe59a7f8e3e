#pragma once
// The password box: hidden echo, no clipboard, no context menu, at most 50 characters typed, and
// a balloon "大写已锁定" while caps lock is on and the box has the focus.

#include <QLineEdit>

#include <functional>

class LineEditPassword : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr int kMaxLength = 50;

    explicit LineEditPassword(QWidget *parent = nullptr);

    // Whether a balloon is showing (the login window asks).
    static bool isBalloonVisible();
    void showCapsLockTip();

    // Tests replace the keyboard's caps-lock reading; an empty function restores it.
    static void setCapsLockReader(std::function<bool()> reader);
    bool capsLockShown() const { return capsLockOn; }

signals:
    void signalFocusIn_PassWord();
    void signalFocusOut_PassWord();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void checkCapsLock();

    bool capsLockOn = false;
};
