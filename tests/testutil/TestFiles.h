#pragma once
// Writing fixture files: the parent folders are made, and a short write counts as a failure.

#include <QByteArray>
#include <QString>

bool writeTestFile(const QString &path, const QByteArray &bytes);
