#pragma once
// Result codes of the library as the boundary spells them (BvlApi.h), for the model's own use.

#include "BvlApi.h"

#include <QtGlobal>

using HRESULT = BVL_HRESULT;

constexpr HRESULT S_OK = BVL_S_OK;
constexpr HRESULT E_FAIL = BVL_E_FAIL;
constexpr HRESULT E_OUTOFMEMORY = BVL_E_OUTOFMEMORY;
constexpr HRESULT E_INVALIDARG = BVL_E_INVALIDARG;
constexpr HRESULT E_ACCESSDENIED = BVL_E_ACCESSDENIED;

// A system error as an HRESULT: 0x80070000 | (e & 0xFFFF) for e > 0, else e itself.
constexpr HRESULT hresultFromWin32(qint64 e)
{
    return e > 0 ? static_cast<HRESULT>(0x80070000u | (static_cast<quint32>(e) & 0xFFFFu))
                 : static_cast<HRESULT>(e);
}

constexpr quint32 kErrorNotFound = 1170;        // no default profile to fall back on
constexpr quint32 kErrorCannotFindWndClass = 1407; // no GUI application object in the host
