#pragma once
// Basic types of the 3ds Max plug-in interface, as this suite's stand-in defines them.
// MAX_RELEASE (the 3ds Max release number, 11000 for 2009 ... 18000 for 2016) is set per build;
// UNICODE selects the SDK's wide strings (2013 on), as it does on Windows.

#include "Win32.h"

#include <string>

#ifndef MAX_RELEASE
#error "MAX_RELEASE must name the 3ds Max release this build is for"
#endif

#ifdef UNICODE
typedef wchar_t MCHAR;
#else
typedef char MCHAR;
#endif
#define _M(s) TEXT(s)

// A narrow (CStr) and a wide (WStr) string; MSTR is the one of this build.
class CStr
{
public:
    CStr() = default;
    CStr(const char *s) : m_s(s ? s : "") {}
    const char *data() const { return m_s.c_str(); }
    operator const char *() const { return m_s.c_str(); }
    int Length() const { return static_cast<int>(m_s.size()); }
    void Resize(int n) { m_s.resize(n > 0 ? static_cast<std::size_t>(n) : 0); }
    char *dataForWrite() { return &m_s[0]; }
    CStr &operator=(const char *s) { m_s = s ? s : ""; return *this; }
    bool operator==(const char *s) const { return m_s == (s ? s : ""); }
    const std::string &str() const { return m_s; }

private:
    std::string m_s;
};

class WStr
{
public:
    WStr() = default;
    WStr(const wchar_t *s) : m_s(s ? s : L"") {}
    const wchar_t *data() const { return m_s.c_str(); }
    operator const wchar_t *() const { return m_s.c_str(); }
    int Length() const { return static_cast<int>(m_s.size()); }
    void Resize(int n) { m_s.resize(n > 0 ? static_cast<std::size_t>(n) : 0); }
    wchar_t *dataForWrite() { return &m_s[0]; }
    WStr &operator=(const wchar_t *s) { m_s = s ? s : L""; return *this; }
    bool operator==(const wchar_t *s) const { return m_s == (s ? s : L""); }
    const std::wstring &str() const { return m_s; }

private:
    std::wstring m_s;
};

#ifdef UNICODE
typedef WStr MSTR;
#else
typedef CStr MSTR;
#endif
typedef MSTR TSTR;

class Class_ID
{
public:
    Class_ID() = default;
    Class_ID(ULONG a, ULONG b) : m_a(a), m_b(b) {}
    ULONG PartA() const { return m_a; }
    ULONG PartB() const { return m_b; }
    bool operator==(const Class_ID &o) const { return m_a == o.m_a && m_b == o.m_b; }
    bool operator!=(const Class_ID &o) const { return !(*this == o); }

private:
    ULONG m_a = 0xFFFFFFFF;
    ULONG m_b = 0xFFFFFFFF;
};

typedef ULONG SClass_ID;
constexpr SClass_ID GUP_CLASS_ID = 0x000010E0;

typedef int TimeValue;
typedef DWORD ActionTableId;
typedef DWORD ActionContextId;
typedef void *HACCEL;

// The SDK's version word: release in the upper 16 bits, API number, revision.
#define MAX_API_NUM_FOR(release)                                                                   \
    ((release) == 11000 ? 25 : (release) == 12000 ? 33 : (release) == 13000 ? 35 : (release) == 14000 ? 38 \
     : (release) == 15000 ? 40 : (release) == 16000 ? 42 : (release) == 17000 ? 44 : 46)
#define VERSION_3DSMAX ((static_cast<ULONG>(MAX_RELEASE) << 16) | (MAX_API_NUM_FOR(MAX_RELEASE) << 8) | 0)

class ISave;
class ILoad;
