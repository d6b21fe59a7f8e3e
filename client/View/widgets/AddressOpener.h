#pragma once
// Opens an outside address in the browser for a screen. When nothing can open it (no xdg-open),
// a box over the screen's window shows the address so the user can copy it; a later failure
// updates the open box instead of stacking another.

#include <QString>

class QWidget;

class AddressOpener
{
public:
    // True when the address was handed to the browser (or to the tests' recorder).
    static bool open(QWidget *owner, const QString &address);
    // The text of the box for an address.
    static QString failureText(const QString &address);
};
