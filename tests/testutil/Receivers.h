#pragma once
// How many connections a signal has: QObject::receivers is protected, and reaching it through a
// cast to a subclass the object is not of would be undefined. The member pointer is QObject's own.

#include <QObject>

inline int receiverCount(const QObject *o, const char *signal)
{
    struct Access : QObject
    {
        static int count(const QObject *object, const char *name)
        {
            int (QObject::*receivers)(const char *) const = &Access::receivers;
            return (object->*receivers)(name);
        }
    };
    return Access::count(o, signal);
}
