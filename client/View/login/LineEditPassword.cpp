/*
 * Filters keys before QLineEdit sees them and keeps a caps-lock balloon in step with the keyboard.
 * checkCapsLock rereads the state when the caps key goes down or up and stores it in capsLockOn;
 * the focus handlers show or hide the balloon by that stored flag. The reader in g_capsReader is
 * shared by all boxes.
 */
#include "LineEditPassword.h"

#include "Platform.h"
#include "QBalloonTip.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>

namespace {

std::function<bool()> g_capsReader;

bool capsLockNow()
{
    return g_capsReader ? g_capsReader() : platform::capsLockOn();
}

} // namespace

LineEditPassword::LineEditPassword(QWidget *parent)
    : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setPlaceholderText(tr("密码"));
    setMaxLength(kMaxLength);
    // Read once here, so a box that gains the focus before any caps key is pressed still shows the
    // balloon.
    capsLockOn = capsLockNow();
}

void LineEditPassword::setCapsLockReader(std::function<bool()> reader)
{
    g_capsReader = std::move(reader);
}

bool LineEditPassword::isBalloonVisible()
{
    return QBalloonTip::isTipVisible();
}

void LineEditPassword::showCapsLockTip()
{
    QBalloonTip::showTip(QBalloonTip::NoIcon, QString(), tr("大写已锁定"), nullptr, mapToGlobal(QPoint(40, 23)), 60000, true);
}

void LineEditPassword::checkCapsLock()
{
    if (capsLockNow()) {
        capsLockOn = true;
        showCapsLockTip();
    } else {
        QBalloonTip::hideTip();
        capsLockOn = false;
    }
}

void LineEditPassword::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_CapsLock)
        checkCapsLock();
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut))
        return;
    // Selected characters are about to be replaced, so they do not count: 50 characters with 10
    // selected leave 40 and the key passes, 50 with none selected stop it. Backspace passes so
    // that a full box can be emptied.
    if (text().size() - selectedText().size() >= kMaxLength && !event->matches(QKeySequence::Back)
        && event->key() != Qt::Key_Backspace)
        return;
    QLineEdit::keyPressEvent(event);
}

void LineEditPassword::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_CapsLock)
        checkCapsLock();
    QLineEdit::keyReleaseEvent(event);
}

void LineEditPassword::focusInEvent(QFocusEvent *event)
{
    emit signalFocusIn_PassWord();
    QLineEdit::focusInEvent(event);
    if (capsLockOn)
        showCapsLockTip();
}

void LineEditPassword::focusOutEvent(QFocusEvent *event)
{
    emit signalFocusOut_PassWord();
    QLineEdit::focusOutEvent(event);
    if (capsLockOn)
        QBalloonTip::hideTip();
}

void LineEditPassword::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();   // no menu: nothing may copy the password out
}
