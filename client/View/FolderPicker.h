#pragma once
// The folder chooser of the result-folder pages: the platform's own dialog where the desktop
// offers one (a theme or portal dialog), else Qt's. It is a child of the page's window and stays
// in front of it while that window is modal.

#include <QString>

class QWidget;

class FolderPicker
{
public:
    // The folder chosen, with the platform's separators; empty when cancelled.
    static QString choose(QWidget *parent, const QString &title, const QString &start);
};
