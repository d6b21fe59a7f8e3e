#include "FormSelectPath.h"

#include <QIcon>

FormSelectPath::FormSelectPath(QWidget *parent)
    : WebDiskPicker(QStringLiteral("FormSelectPath"), false, parent)
{
}

bool FormSelectPath::keeps(const RecvWebDiskFile_c &file) const
{
    return file.fileOrDir == 1;
}

QIcon FormSelectPath::iconFor(const QString & /*suffix*/) const
{
    return QIcon(QStringLiteral(":/resources/fileIcon/folder.png"));
}

void FormSelectPath::acceptChoice()
{
    // Nothing chosen, or an item without a record of its own, still answers: the upload page decides.
    const QString path = selectedPath();
    if (const RecvWebDiskFile_c *record = recordAt(path))
        emit signalSelectFile(record->fileId, record->fileOrDir, path);
    else
        emit signalSelectFile(-1, 0, path);
}
