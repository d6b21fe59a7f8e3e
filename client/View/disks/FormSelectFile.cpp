/*
 * Narrows the web-disk picker to folders and scene files and reports the one entry chosen. The
 * base is steered through three overrides: which records to keep, which icon to show and what OK
 * does. The two static helpers hold the actual rules, so FormSelectFolder can apply the same ones.
 */
#include "FormSelectFile.h"

#include "FormRecycle.h"

#include <QHash>
#include <QIcon>

FormSelectFile::FormSelectFile(QWidget *parent)
    : WebDiskPicker(QStringLiteral("FormSelectFile"), false, parent)
{
}

bool FormSelectFile::isSceneOrFolder(const RecvWebDiskFile_c &file)
{
    if (file.fileOrDir == 1)
        return true;
    return file.fileOrDir == 0
        && (file.suffix == QLatin1String("max") || file.suffix == QLatin1String("ma") || file.suffix == QLatin1String("mb"));
}

QIcon FormSelectFile::sceneIcon(const QString &suffix)
{
    // One look-up per suffix: finding the icon folder reads the registry, and a listing has thousands.
    static QHash<QString, QIcon> known;
    // The key is the suffix as given, so "MAX" and "max" are looked up and stored separately.
    const auto found = known.constFind(suffix);
    if (found != known.constEnd())
        return found.value();
    const QIcon icon = FormRecycle::iconFor(suffix);
    known.insert(suffix, icon);
    return icon;
}

bool FormSelectFile::keeps(const RecvWebDiskFile_c &file) const
{
    return isSceneOrFolder(file);
}

QIcon FormSelectFile::iconFor(const QString &suffix) const
{
    return sceneIcon(suffix);
}

void FormSelectFile::acceptChoice()
{
    const QString path = selectedPath();
    const RecvWebDiskFile_c *record = recordAt(path, 0);
    // Without a record there is no id to send: the user is told and no signal goes out.
    if (!record) {
        tell(tr("请选择一个文件"));
        return;
    }
    emit signalSelectFile(record->fileId, 0, path);
}
