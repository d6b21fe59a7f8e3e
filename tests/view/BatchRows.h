#pragma once
// Header only: a project's batches as the farm lists them (id, name), for the tests that fill the
// batch pages by hand.

#include "WebDiskRecords.h"

#include <QList>
#include <QString>

#include <initializer_list>
#include <utility>

inline QList<RecvProjectBatch_c> batchRows(std::initializer_list<std::pair<qint64, const char *>> list)
{
    QList<RecvProjectBatch_c> out;
    for (const auto &b : list) {
        RecvProjectBatch_c batch;
        batch.id = b.first;
        batch.name = QString::fromUtf8(b.second);
        out << batch;
    }
    return out;
}
