#pragma once
// The one table that maps the names the Windows suite gives its programs and libraries to the
// names of the files that stand for them here (plain C++17: the plug-in and the accelerator use it).
//
// Forward ("Korvane.exe" -> "Korvane"): an exact, case-sensitive match of a table row, else a
// trailing ".exe" (any case) is cut, else the name is returned unchanged.
// Backward ("Korvane" -> "Korvane.exe"): an exact, case-sensitive match of a row's host name,
// else ".exe" is appended (a name that already has a dot is returned unchanged).
// Process checks that compare against a host name stay exact (case-sensitive).
// Tests may name stand-ins through KORVANE_TEST_PROGRAM_NAMES ("QQ.exe=QQ-4711;…"), read by the
// forward map before the table.

#include <string>

namespace platform {

std::string hostProgramName(const std::string &windowsName);
std::string windowsProgramName(const std::string &hostName);

} // namespace platform
