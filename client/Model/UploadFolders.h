#pragma once
// The local folders of uploads and the path rules for them.
//
// The plug-in's job root: the plug-in copies each job's scene and files into one commit folder
// below it. Registry value "PluginJobRoot" under HKEY_CURRENT_USER
// "SOFTWARE\Halvorn\ZUDuvizi\Settings" (shared with the plug-in); default
// <data home>/halvorn/jobs. The packing folder: <data folder>/uploadZip/<farm id>/<id>.zip.

#include <QString>
#include <QStringList>

class UploadFolders
{
public:
    static QString settingsKey();
    static QString pluginJobRoot();
    static QString defaultPluginJobRoot();
    static QString uploadZipRoot();

    // A local path built with the platform's separator: split on both "/" and "\", "." and ".."
    // resolved. Empty for an empty text.
    static QString toLocalPath(const QString &path);
    // The part after the last "/" or "\" (the whole text when there is none).
    static QString fileNameOf(const QString &path);
    // True when path lies below a commit folder of root (root/<folder>/...), after resolving
    // symbolic links, so that a link never leads a deletion out of the root.
    static bool isInsideCommitFolder(const QString &path, const QString &root);
    // True when path is a file inside a farm folder of the packing folder (zipRoot/<farm>/<file>).
    static bool isInsidePackingFolder(const QString &path, const QString &zipRoot);
    // The local paths a committed job document names: its render file and its external files.
    static QStringList jobDocumentPaths(const QByteArray &jobJson);
};
