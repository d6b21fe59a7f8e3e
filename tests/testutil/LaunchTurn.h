#pragma once
// Tests that start a process named Korvane take turns: the client ends itself when another
// Korvane of this user runs, so two such tests side by side would end each other's launch.

#include <QLockFile>

#include <memory>

class LaunchTurn
{
public:
    // Waits up to waitMs for the turn; false when another test held it that long.
    bool take(int waitMs = 90000);
    // Waits (up to waitMs) until no Korvane of this user runs any more, then gives the turn back.
    void release(int waitMs = 5000);
    ~LaunchTurn() { release(); }

private:
    std::unique_ptr<QLockFile> m_lock;
};
