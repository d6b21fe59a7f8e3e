#include "FolderPicker.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

QString FolderPicker::choose(QWidget *parent, const QString &title, const QString &start)
{
    QWidget *owner = parent ? parent->window() : nullptr;
    // A folder that does not exist yet (the default result folder) starts the chooser at its parent.
    QString from = start;
    while (!from.isEmpty() && !QFileInfo(from).isDir() && QFileInfo(from).absolutePath() != from)
        from = QFileInfo(from).absolutePath();
    QPointer<QFileDialog> dialog = new QFileDialog(owner, title, from);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setWindowModality(Qt::WindowModal);
    // Over a shell that bypasses the window manager, only a window kept on top shows in front.
    if (owner && (owner->windowFlags() & Qt::BypassWindowManagerHint))
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QString chosen;
    if (dialog->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty())
        chosen = QDir::toNativeSeparators(dialog->selectedFiles().constFirst());
    delete dialog;
    return chosen;
}
