#include "FolderPicker.h"

#include "Dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

// Runs a chooser over the asking window: the window is its parent (so its transient parent on
// the desktop), it blocks that window only, and it shows in front of it. A shell that bypasses
// the window manager stands above every managed window (even one kept on top), so over such a
// shell the chooser bypasses it too and, shown later, lies above it.
QString run(QFileDialog *made, QWidget *owner)
{
    QPointer<QFileDialog> dialog = made;
    QPointer<QWidget> asking = owner;
    dialog->setWindowModality(Qt::WindowModal);
    const bool bypassing = owner && (owner->windowFlags() & Qt::BypassWindowManagerHint);
    if (bypassing) {
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        dialog->setWindowFlag(Qt::BypassWindowManagerHint, true);
        // No window manager gives it the keyboard: it takes it once shown.
        QTimer::singleShot(0, dialog, [dialog] { dialog->activateWindow(); });
    }
    QString chosen;
    if (dialog->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty())
        chosen = QDir::toNativeSeparators(dialog->selectedFiles().constFirst());
    // Nor gives it back: the asking window takes it again, unless the user went elsewhere meanwhile.
    QWidget *keys = QApplication::activeWindow();
    if (bypassing && asking && asking->isVisible() && (!keys || keys == dialog))
        asking->activateWindow();
    delete dialog;
    return chosen;
}

// Over a shell that bypasses the window manager a chooser of its own would either lie under that
// shell or, bypassing too, stand without a title bar. Qt's chooser is then the page of a shell
// of the client: its title in the title bar, in front of the asking window, answered there.
QString runInShell(QFileDialog *made, QWidget *owner, const QString &title)
{
    QPointer<QFileDialog> dialog = made;
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    // The chosen row reads dark on the client's selection colour, as in its lists.
    dialog->setStyleSheet(QStringLiteral(
        "QListView::item:selected,QTreeView::item:selected{background-color:#d3e2f4;color:#354052;}"
        "QListView#sidebar{background-color:white;color:#354052;}"));
    auto *shell = new Dialog(dialog, title, false, false, false, owner);
    shell->setObjectName(QStringLiteral("fileChooserDialog"));
    QObject::connect(dialog, &QDialog::finished, shell, &QWidget::close);
    shell->resize(shell->sizeHint().expandedTo(QSize(680, 440)));
    dialog->show();
    QString chosen;
    shell->execDialog();
    if (dialog && dialog->result() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = QDir::toNativeSeparators(dialog->selectedFiles().constFirst());
    delete shell;
    return chosen;
}

} // namespace

QString FolderPicker::choose(QWidget *parent, const QString &title, const QString &start)
{
    QWidget *owner = parent ? parent->window() : nullptr;
    // A folder that does not exist yet (the default result folder) starts the chooser at its parent.
    QString from = start;
    while (!from.isEmpty() && !QFileInfo(from).isDir() && QFileInfo(from).absolutePath() != from)
        from = QFileInfo(from).absolutePath();
    auto *dialog = new QFileDialog(owner, title, from);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    return run(dialog, owner);
}

QString FolderPicker::chooseFile(QWidget *parent, const QString &title, const QString &start, const QString &filter)
{
    QWidget *owner = parent ? parent->window() : nullptr;
    auto *dialog = new QFileDialog(owner, title, start, filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (owner && (owner->windowFlags() & Qt::BypassWindowManagerHint))
        return runInShell(dialog, owner, title);
    return run(dialog, owner);
}
