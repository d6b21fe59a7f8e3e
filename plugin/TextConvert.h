#pragma once
// Text between 3ds Max (wide), JSON (UTF-8) and the log files (the ANSI code page, or 936).
// Each takes its argument by value and returns a new string; unmappable characters become "?".

#include "MaxTypes.h"

#include <string>

std::string wideToUtf8(std::wstring text);
std::string wstrToUtf8(WStr text);
std::string utf8ToAnsi(std::string text);
std::string wideToAnsi(std::wstring text);
// Decodes code page 936 whatever the system's ANSI code page is.
std::wstring ansiToWide(std::string text);

std::wstring utf8ToWide(std::string text);
std::string wideToCodePage(std::wstring text, UINT codePage);
std::wstring codePageToWide(std::string text, UINT codePage);
// UTF-8 as code page 936 (the plug-in's Chinese texts), whatever the ANSI code page is.
std::string utf8ToGbk(const char *utf8);
