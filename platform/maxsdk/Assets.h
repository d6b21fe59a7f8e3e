#pragma once
// The scene's external files as the asset enumeration reports them.

#include "MaxTypes.h"

#include <string>

class AssetUser
{
public:
    AssetUser(std::wstring stored, std::wstring resolved, int type)
        : m_stored(std::move(stored)), m_resolved(std::move(resolved)), m_type(type) {}
    // The resolved path; empty when 3ds Max cannot find the file.
    const std::wstring &GetFullFilePath() const { return m_resolved; }
    // The path as the scene stores it.
    const std::wstring &GetFileName() const { return m_stored; }
    // 1 bitmap, 2 XRef, 3 photometric, 7 and 8 proxies, others other.
    int GetType() const { return m_type; }

private:
    std::wstring m_stored;
    std::wstring m_resolved;
    int m_type;
};

class AssetEnumCallback
{
public:
    virtual ~AssetEnumCallback() = default;
    virtual void RecordAsset(const AssetUser &asset) = 0;
};

// Enumeration flags.
constexpr DWORD FILE_ENUM_INACTIVE = 0x0001;
constexpr DWORD FILE_ENUM_VP = 0x0002;
constexpr DWORD FILE_ENUM_RENDER = 0x0004;
constexpr DWORD FILE_ENUM_MISSING_ONLY = 0x0100;

struct Interval
{
    TimeValue start;
    TimeValue end;
    TimeValue Start() const { return start; }
    TimeValue End() const { return end; }
};

// Ticks per frame at the scene's frame rate.
int GetTicksPerFrame();
