/*
 * Derives the page count, the valid page range and the summary text from the bounded total of
 * shownTotal().
 */
#include "Paging.h"

#include <QCoreApplication>

#include <climits>

int Paging_c::pageCount() const
{
    qlonglong pages = 0;
    const qlonglong records = shownTotal();
    if (pageSize > 0 && records > 0)
        pages = records / pageSize + (records % pageSize ? 1 : 0);
    // minPages replaces a smaller count: 0 records with minPages 1 give 1 page, while 41 records
    // at 20 a page give 2 + 1 = 3.
    return int(qBound<qlonglong>(qMax(minPages, 0), pages, INT_MAX));
}

int Paging_c::lastPage() const
{
    return qMax(pageCount(), 1);
}

int Paging_c::clamp(int page) const
{
    return qBound(1, page, lastPage());
}

QString Paging_c::summary() const
{
    return summary(shownTotal(), pageSize, pageCount());
}

// One text, not pieces: a translation puts the numbers where its language wants them.
QString Paging_c::summary(qlonglong total, int pageSize, int pages)
{
    return QCoreApplication::translate("Paging_c", "共%1条记录，每页%2条，共%3页").arg(total).arg(pageSize).arg(pages);
}
