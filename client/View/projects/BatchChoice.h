#pragma once
// The batch choice of the job windows: the combo box of batch names, parallel to its items the
// farm's batch ids, and the batch the user chose there (none until they choose one).

#include "WebDiskRecords.h"

#include <QList>

#include <optional>

class QComboBox;
class QPushButton;

// Refills the choice with the farm's list in its order. keepPick (a later list of the same ask):
// the batch the user chose stays chosen where the list still has it. Otherwise, and for the list
// after a batch was added, the last batch is chosen (none when the list is empty).
void fillBatchChoice(QComboBox *box, QList<qint64> &ids, std::optional<qint64> &pick,
                     const QList<RecvProjectBatch_c> &list, bool keepPick);
// A save's answer added to a held list: a batch of a known id takes the row's name, one of a new id
// goes at the end in the rows' order, and none is dropped (the farm may answer with the saved row
// alone or with the whole list).
QList<RecvProjectBatch_c> mergeSavedBatches(QList<RecvProjectBatch_c> held, const QList<RecvProjectBatch_c> &saved);
// The batch a save's answer saved: its row of the name sent, else its only row; -1 when neither.
qint64 savedBatchId(const QList<RecvProjectBatch_c> &saved, const QString &name);
// Adds a save's rows to a box whose items from index first on are the batches of ids (parallel),
// in place: the held batches keep their places, new ones go at the end.
void mergeSavedIntoBox(QComboBox *box, int first, QList<qint64> &ids, const QList<RecvProjectBatch_c> &saved);
// Adds a save's rows to the choice as mergeSavedIntoBox does. chooseId, when the choice then has
// it, becomes the pick; otherwise the pick stays where the choice has it, else the last is shown.
void mergeIntoBatchChoice(QComboBox *box, QList<qint64> &ids, std::optional<qint64> &pick,
                          const QList<RecvProjectBatch_c> &saved, qint64 chooseId);
// Notes the batch the user chooses in the box (by mouse or keys; not the program's own choice).
void notePickedBatch(QComboBox *box, const QList<qint64> *ids, std::optional<qint64> *pick);
// Room in the box for a whole name: batch names are digits, up to 15 (what the batch window takes),
// and the batches of one project often differ only at their end. A longer name widens it.
void roomForBatchNames(QComboBox *box);
// The "新增批次" button: its picture sits left of its text (style: padding-left 18px), with room for
// both in every language.
void roomBesideAddBatchPicture(QPushButton *button);
