#pragma once
// Opens an outside address in the browser, or a local folder in the file manager, for a screen.
// When nothing can open it (no xdg-open, or xdg-open ran and found no browser or file manager), a
// box over the screen's window shows the address or the folder so the user can reach it by hand;
// a later failure updates the open box instead of stacking another. The opener is never waited
// for: a failure it reports when it ends opens the box then.

#include <QString>

class QWidget;

class AddressOpener
{
public:
    // True when the address was handed to the browser (or to the tests' recorder).
    static bool open(QWidget *owner, const QString &address);
    // True when the folder was handed to the file manager. A folder that does not exist opens
    // nothing and shows nothing: the caller says why.
    static bool openFolder(QWidget *owner, const QString &folder);
    // The folder of a local file (or the folder the path names), as openFolder.
    static bool showInFolder(QWidget *owner, const QString &path);
    // The texts of the box for an address and for a folder.
    static QString failureText(const QString &address);
    static QString folderFailureText(const QString &folder);
};
