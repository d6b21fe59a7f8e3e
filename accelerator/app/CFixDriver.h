#pragma once
// The driver repair, as far as this program has it: whether the driver's service runs (the
// daemon's status), and the repair offer, which for now only logs. The reinstallation itself is
// not built and fails with E_NOTIMPL.

class CFixDriver
{
public:
    static bool IsEngineRunning();
    static void FixIt();
    static void Reinstall();
};
