#pragma once
// MAXScript as the plug-in runs it: one statement (or a known script) in, one value out.

#include "MaxTypes.h"

#include <string>

enum ParamType2 {
    TYPE_VOID = -1, // empty: nothing was returned
    TYPE_FLOAT = 0,
    TYPE_INT = 1,
    TYPE_BOOL = 4,
    TYPE_STRING = 8,
};

// A script's value. A fresh (Init) value is empty: TYPE_VOID, numbers 0, no string.
class FPValue
{
public:
    FPValue() { Init(); }
    FPValue(const FPValue &other) { *this = other; }
    FPValue &operator=(const FPValue &other);
    void Init();

    ParamType2 type;
    int i;
    float f;
    const MCHAR *s; // TYPE_STRING: the text, owned by this value

    // Filled by the evaluator: the text in both widths, s points at the one of the build.
    std::wstring wideText;
    std::string narrowText;
    bool wide = true;

    // Points s at the text of the width this value was filled in.
    void bindText()
    {
        s = type != TYPE_STRING ? nullptr
            : reinterpret_cast<const MCHAR *>(wide ? static_cast<const void *>(wideText.c_str())
                                                   : static_cast<const void *>(narrowText.c_str()));
    }
};

inline void FPValue::Init()
{
    type = TYPE_VOID;
    i = 0;
    f = 0.0f;
    s = nullptr;
    wideText.clear();
    narrowText.clear();
    wide = true;
}

inline FPValue &FPValue::operator=(const FPValue &other)
{
    type = other.type;
    i = other.i;
    f = other.f;
    wideText = other.wideText;
    narrowText = other.narrowText;
    wide = other.wide;
    bindText();
    return *this;
}

// Runs the script; false when it fails (the value then stays as Init left it).
BOOL ExecuteMAXScriptScript(const wchar_t *script, BOOL quietErrors, FPValue *result);
BOOL ExecuteMAXScriptScript(const char *script, BOOL quietErrors, FPValue *result);
