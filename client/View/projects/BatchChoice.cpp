/*
 * Keeps a combo box of batch names and a list of batch ids in step, so that a position in one is
 * the same position in the other. The user's pick is held as an id and looked up again after each
 * change, since its position may move. Filling replaces both lists, while merging updates them in
 * place. When the pick is unset or gone, the last batch is shown without being recorded as a pick.
 */
#include "BatchChoice.h"

#include <QComboBox>
#include <QPushButton>
#include <QSizePolicy>

#include <algorithm>

void fillBatchChoice(QComboBox *box, QList<qint64> &ids, std::optional<qint64> &pick,
                     const QList<RecvProjectBatch_c> &list, bool keepPick)
{
    if (!keepPick)
        pick.reset();
    box->clear();
    ids.clear();
    for (const RecvProjectBatch_c &batch : list) {
        box->addItem(batch.name);
        ids.append(batch.id);
    }
    const int kept = pick ? ids.indexOf(*pick) : -1;
    if (kept < 0)
        pick.reset();
    // For an empty list the index comes to -1, which leaves the box with no current item.
    box->setCurrentIndex(kept >= 0 ? kept : ids.size() - 1);
}

QList<RecvProjectBatch_c> mergeSavedBatches(QList<RecvProjectBatch_c> held, const QList<RecvProjectBatch_c> &saved)
{
    for (const RecvProjectBatch_c &row : saved) {
        const auto known = std::find_if(held.begin(), held.end(), [&row](const RecvProjectBatch_c &b) { return b.id == row.id; });
        if (known != held.end())
            known->name = row.name;
        else
            held.append(row);
    }
    return held;
}

qint64 savedBatchId(const QList<RecvProjectBatch_c> &saved, const QString &name)
{
    for (const RecvProjectBatch_c &row : saved) {
        if (row.name == name)
            return row.id;
    }
    return saved.size() == 1 ? saved.first().id : -1;
}

void mergeSavedIntoBox(QComboBox *box, int first, QList<qint64> &ids, const QList<RecvProjectBatch_c> &saved)
{
    QList<RecvProjectBatch_c> held;
    // Stops at the shorter of the two, so an id without an item is left out of the merge.
    for (int i = 0; i < ids.size() && first + i < box->count(); ++i)
        held.append({ids.at(i), box->itemText(first + i)});
    const QList<RecvProjectBatch_c> merged = mergeSavedBatches(held, saved);
    // In place, not cleared: the current item stays, and a popup the user has open stays on the
    // item under the keys.
    ids.clear();
    for (int i = 0; i < merged.size(); ++i) {
        if (first + i >= box->count())
            box->addItem(merged.at(i).name);
        else if (box->itemText(first + i) != merged.at(i).name)
            box->setItemText(first + i, merged.at(i).name);
        ids.append(merged.at(i).id);
    }
}

void mergeIntoBatchChoice(QComboBox *box, QList<qint64> &ids, std::optional<qint64> &pick,
                          const QList<RecvProjectBatch_c> &saved, qint64 chooseId)
{
    mergeSavedIntoBox(box, 0, ids, saved);
    // Tested after the merge, when ids already contains the batches just saved.
    if (chooseId >= 0 && ids.contains(chooseId))
        pick = chooseId;
    const int kept = pick ? ids.indexOf(*pick) : -1;
    if (kept < 0)
        pick.reset();
    box->setCurrentIndex(kept >= 0 ? kept : ids.size() - 1);
}

void notePickedBatch(QComboBox *box, const QList<qint64> *ids, std::optional<qint64> *pick)
{
    // The activated signal comes from the user's choice and not from setCurrentIndex. The handler
    // keeps both pointers, so ids and pick must live as long as the box.
    QObject::connect(box, QOverload<int>::of(&QComboBox::activated), box, [ids, pick](int index) {
        if (index >= 0 && index < ids->size())
            *pick = ids->at(index);
    });
}

void roomForBatchNames(QComboBox *box)
{
    // Counted in the widest letter, so fifteen digits of any font fit.
    box->setMinimumContentsLength(15);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The row gives it that room: it may grow, never shrink below it.
    QSizePolicy policy = box->sizePolicy();
    // Without the shrink flag a Preferred policy becomes Minimum, which makes the size hint the
    // lower limit.
    policy.setHorizontalPolicy(QSizePolicy::Policy(policy.horizontalPolicy() & ~QSizePolicy::ShrinkFlag));
    box->setSizePolicy(policy);
    box->setMinimumWidth(0);
}

void roomBesideAddBatchPicture(QPushButton *button)
{
    // Measured in the style sheet's font.
    button->ensurePolished();
    // Of the 30 pixels, 18 are the style's left padding; the other 12 are spare.
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 30);
}
