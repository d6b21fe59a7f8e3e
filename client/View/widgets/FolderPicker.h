#pragma once
// The file and folder choosers of the client: the platform's own dialog where the desktop offers
// one (a theme or portal dialog), else Qt's. Each is a child of the window that asked (its
// transient parent), modal to that window alone and in front of it, also over a shell that
// bypasses the window manager.

#include <QString>

class QWidget;

class FolderPicker
{
public:
    // The folder chosen, with the platform's separators; empty when cancelled.
    static QString choose(QWidget *parent, const QString &title, const QString &start);
    // The file chosen (filter as QFileDialog takes it), with the platform's separators; empty
    // when cancelled. Asked over a shell of the client's own (which bypasses the window
    // manager), the chooser is Qt's, hosted in such a shell with its title.
    static QString chooseFile(QWidget *parent, const QString &title, const QString &start, const QString &filter);
};
