#pragma once
// Joins buttons to their receiver's slots by pointer: each row's clicked() calls its slot. The
// slots keep their on_<object>_clicked names; nothing is looked up by name.

#include <QAbstractButton>
#include <QObject>

#include <initializer_list>

template <class Receiver>
struct ButtonSlot
{
    QAbstractButton *button;
    void (Receiver::*slot)();
};

template <class Receiver>
void connectButtons(Receiver *receiver, std::initializer_list<ButtonSlot<Receiver>> rows)
{
    // A missing button is a fault of the page: Qt's warning for it fails the GUI tests.
    for (const ButtonSlot<Receiver> &row : rows)
        QObject::connect(row.button, &QAbstractButton::clicked, receiver, row.slot);
}
