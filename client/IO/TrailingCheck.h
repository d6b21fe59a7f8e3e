#pragma once
// The check value of a large body worked out on a thread of its own while the body is still being
// read into its buffer: the reader only copies, the serial hash follows a little behind it, and
// most of it is done by the time the last byte is in.
//
//   TrailingCheck check(module, cmd, body.constData(), body.size());
//   ... read into body ...; check.advance(filled);     // bytes [0, filled) are in place
//   const int value = check.wait();                   // once filled == size
//
// The buffer must stay where it is until the value is known or the check is destroyed (which stops
// the thread at once, within one step).

#include "PackageHead.h"
#include "TrailingWork.h"

#include <QtGlobal>

#include <functional>

class TrailingCheck
{
public:
    // onDone, when given, is called on the check's own thread with the value once every byte is in.
    TrailingCheck(int module, int cmd, const char *data, qint64 size, std::function<void(int)> onDone = {});
    TrailingCheck(const TrailingCheck &) = delete;
    TrailingCheck &operator=(const TrailingCheck &) = delete;

    void advance(qint64 filled) { m_work.advance(filled); }
    // Blocks until the value of all size bytes is known (only once every byte is in: the rest is
    // computing, never waiting for a peer).
    int wait();

private:
    CheckValue_c m_check;
    int m_value = 0;
    TrailingWork m_work;   // last: its thread goes before the value it works on
};
