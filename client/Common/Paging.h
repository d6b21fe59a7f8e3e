#pragma once
// The arithmetic of a paged list: the pages a total fills, the pages one may ask for, and the
// summary under the list. Pure; each list gives its page size and what it shows for no records.

#include <QString>

struct Paging_c
{
    qlonglong total = 0;   // records on the server; a negative total counts as none
    int pageSize = 1;
    int minPages = 1;      // the page count shown for no records (the order list 1, the message centre 0)

    Paging_c() = default;
    Paging_c(qlonglong total, int pageSize, int minPages)
        : total(total), pageSize(pageSize), minPages(minPages)
    {
    }

    // What a list shows of the farm's total: none below 0, and a farm's 2^62 is no count of
    // records a list can hold.
    static constexpr qlonglong kMaxTotal = 2147483647;
    qlonglong shownTotal() const { return qBound<qlonglong>(0, total, kMaxTotal); }

    // The shown total divided by the page size, rounded up, at least minPages.
    int pageCount() const;
    // The highest page a request may ask for: the page count, or 1 when there is none.
    int lastPage() const;
    // A page number brought into 1 .. lastPage().
    int clamp(int page) const;
    bool hasPrevious(int page) const { return page > 1; }
    bool hasNext(int page) const { return page < lastPage(); }

    // "共%1条记录，每页%2条，共%3页" with the total, the page size and the page count.
    QString summary() const;
    static QString summary(qlonglong total, int pageSize, int pages);
};
