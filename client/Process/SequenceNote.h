#pragma once
// Noting a request's sequence number on the table that will read its reply, written once:
//
//   sendJson(command, text, json, noteSn(orders, &OrderTable::setSn_OrderList_Online));
//   noteSn(subJobs, &SubJobTable::setSn_CancelSubJob, subJobId)          -> setSn_CancelSubJob(subJobId, sn)
//   noteSn(orders, &OrderTable::setSn_Rerender, kSn, projectNum, orderNum) -> setSn_Rerender(sn, projectNum, orderNum)
//   both(noteSn(disk, &SkyDriveTable::setSn_Online), noteValues(disk, &SkyDriveTable::setPath_Online, path))
//
// The number goes last unless kSn marks its place. A missing table notes nothing.

#include <functional>
#include <type_traits>
#include <utility>

namespace seqnote {

using Note = std::function<void(int sn)>;

// Where the sequence number goes among a setter's arguments.
struct SnPlace
{
};
constexpr SnPlace kSn{};

template <typename T>
const T &argumentOf(const T &value, int)
{
    return value;
}

inline int argumentOf(SnPlace, int sn)
{
    return sn;
}

template <typename Table, typename Setter, typename... Args>
Note noteSn(Table *table, Setter setter, Args... args)
{
    return [table, setter, args...](int sn) {
        if (!table)
            return;
        if constexpr ((std::is_same_v<Args, SnPlace> || ...))
            (table->*setter)(argumentOf(args, sn)...);
        else
            (table->*setter)(args..., sn);
    };
}

// Values the reply is read against (a path, an order number), set when the number is noted.
template <typename Table, typename Setter, typename... Values>
Note noteValues(Table *table, Setter setter, Values... values)
{
    return [table, setter, values...](int) {
        if (table)
            (table->*setter)(values...);
    };
}

// Two notes for one request, first then second.
inline Note both(Note first, Note second)
{
    return [first = std::move(first), second = std::move(second)](int sn) {
        first(sn);
        second(sn);
    };
}

} // namespace seqnote

