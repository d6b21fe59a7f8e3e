#pragma once
// The one rule for the folder that downloaded render results go to. The setting ResultDir names
// it; an empty setting means the default folder below the user's downloads, and nothing writes
// the default into the setting: only a save by the user does. The settings page, the low-disk
// dialog and the result push all go through here.

#include <QString>

class ResultFolder
{
public:
    // <downloads>/KorvaneResults (the home folder when the desktop names no downloads folder).
    static QString defaultFolder();
    // The stored ResultDir value, empty when absent.
    static QString setting();
    // What a page shows for a setting: the setting itself, or the default folder when empty.
    static QString shown(const QString &setting);
    static QString shown() { return shown(setting()); }
    // The local folder the setting stands for: empty -> the default, a Windows form ("D:\Results")
    // through the one path map; empty when it names no absolute folder.
    static QString localBase(const QString &setting);
    static QString localBase() { return localBase(setting()); }
};
