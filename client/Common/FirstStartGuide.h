#pragma once
// The first-start guide (Tourel) after the first login of an installation: started from the
// install folder while "IsFirstStart" is not "0". The guide wakes the client when it is done.

#include <functional>

class QObject;

namespace FirstStartGuide {

// Starts the guide when this is a first start and the program is there; false when it did not
// start (not a first start, no install folder, no program). `ended` runs once when a started guide
// ends or fails to run: the caller shows the client again if nobody woke it. The process belongs
// to `owner` and goes when it has ended.
bool startIfFirstRun(QObject *owner, const std::function<void()> &ended);

} // namespace FirstStartGuide
