#include "BatchChoice.h"

#include <QComboBox>
#include <QPushButton>
#include <QSizePolicy>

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
    box->setCurrentIndex(kept >= 0 ? kept : ids.size() - 1);
}

void notePickedBatch(QComboBox *box, const QList<qint64> *ids, std::optional<qint64> *pick)
{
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
    policy.setHorizontalPolicy(QSizePolicy::Policy(policy.horizontalPolicy() & ~QSizePolicy::ShrinkFlag));
    box->setSizePolicy(policy);
    box->setMinimumWidth(0);
}

void roomBesideAddBatchPicture(QPushButton *button)
{
    // Measured in the style sheet's font.
    button->ensurePolished();
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 30);
}
