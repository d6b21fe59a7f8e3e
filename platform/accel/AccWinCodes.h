#pragma once
// The Windows numbers the accelerator keeps: result codes, system error numbers, kernel status
// words, language ids and interface types. Constants only.

#include <cstdint>

namespace wincode {

// HRESULT
constexpr std::int32_t S_OK_ = 0;
constexpr std::int32_t E_FAIL_ = static_cast<std::int32_t>(0x80004005u);
constexpr std::int32_t E_NOTIMPL_ = static_cast<std::int32_t>(0x80004001u);
constexpr std::int32_t E_NOINTERFACE_ = static_cast<std::int32_t>(0x80004002u);
constexpr std::int32_t E_UNEXPECTED_ = static_cast<std::int32_t>(0x8000FFFFu);
constexpr std::int32_t E_OUTOFMEMORY_ = static_cast<std::int32_t>(0x8007000Eu);
constexpr std::int32_t E_INVALIDARG_ = static_cast<std::int32_t>(0x80070057u);
constexpr std::int32_t E_ACCESSDENIED_ = static_cast<std::int32_t>(0x80070005u);
constexpr std::int32_t HR_FILE_NOT_FOUND = static_cast<std::int32_t>(0x80070002u);
constexpr std::int32_t HR_INVALID_DATA = static_cast<std::int32_t>(0x8007000Du);
constexpr std::int32_t HR_GEN_FAILURE = static_cast<std::int32_t>(0x8007001Fu);
constexpr std::int32_t HR_NOT_SUPPORTED = static_cast<std::int32_t>(0x80070032u);
constexpr std::int32_t HR_WAIT_TIMEOUT = static_cast<std::int32_t>(0x80070102u);
constexpr std::int32_t HR_MORE_DATA = static_cast<std::int32_t>(0x800700EAu);
constexpr std::int32_t HR_CANCELLED = static_cast<std::int32_t>(0x800704C7u);
constexpr std::int32_t HR_INTERNAL_ERROR = static_cast<std::int32_t>(0x8007139Fu);

// Win32 error numbers
constexpr std::uint32_t ERROR_SUCCESS_ = 0;
constexpr std::uint32_t ERROR_FILE_NOT_FOUND_ = 2;
constexpr std::uint32_t ERROR_ACCESS_DENIED_ = 5;
constexpr std::uint32_t ERROR_INVALID_HANDLE_ = 6;
constexpr std::uint32_t ERROR_NOT_ENOUGH_MEMORY_ = 8;
constexpr std::uint32_t ERROR_INVALID_DATA_ = 13;
constexpr std::uint32_t ERROR_GEN_FAILURE_ = 31;
constexpr std::uint32_t ERROR_NOT_SUPPORTED_ = 50;
constexpr std::uint32_t ERROR_INVALID_PARAMETER_ = 87;
constexpr std::uint32_t ERROR_BUFFER_OVERFLOW_ = 111;
constexpr std::uint32_t ERROR_INSUFFICIENT_BUFFER_ = 122;
constexpr std::uint32_t ERROR_MOD_NOT_FOUND_ = 126;
constexpr std::uint32_t ERROR_PROC_NOT_FOUND_ = 127;
constexpr std::uint32_t ERROR_ALREADY_EXISTS_ = 183;
constexpr std::uint32_t ERROR_NO_DATA_ = 232;
constexpr std::uint32_t ERROR_MORE_DATA_ = 234;
constexpr std::uint32_t WAIT_TIMEOUT_ = 258;
constexpr std::uint32_t ERROR_OPERATION_ABORTED_ = 995;
constexpr std::uint32_t ERROR_IO_PENDING_ = 997;
constexpr std::uint32_t ERROR_CANCELLED_ = 1223;
constexpr std::uint32_t ERROR_INTERNAL_ERROR_ = 1359;
constexpr std::uint32_t ERROR_RESOURCE_NAME_NOT_FOUND_ = 1814;

// NTSTATUS words an OVERLAPPED's Internal carries
constexpr std::uint32_t STATUS_SUCCESS_ = 0;
constexpr std::uint32_t STATUS_PENDING_ = 0x103;
constexpr std::uint32_t STATUS_CANCELLED_ = 0xC0000120u;

// Waits
constexpr std::uint32_t INFINITE_ = 0xFFFFFFFFu;

// Language ids
constexpr std::uint16_t LANG_SYSTEM_DEFAULT_ = 0x0800;
constexpr std::uint16_t LANGID_ZH_CN = 0x0804;
constexpr std::uint16_t LANGID_ZH_SG = 0x1004;
constexpr std::uint16_t LANGID_EN_US = 0x0409;

// Interface types (IfType) and operational status
constexpr std::uint32_t IF_TYPE_ETHERNET = 6;
constexpr std::uint32_t IF_TYPE_PPP = 23;
constexpr std::uint32_t IF_TYPE_SOFTWARE_LOOPBACK = 24;
constexpr std::uint32_t IF_TYPE_IEEE80211 = 71;
constexpr std::uint32_t IF_TYPE_TUNNEL = 131;
constexpr std::uint32_t IF_OPER_STATUS_UP = 1;
constexpr std::uint32_t IF_OPER_STATUS_DOWN = 2;

// Device access bits of a control code ((code >> 14) & 3) and of a handle
constexpr std::uint32_t FILE_READ_ACCESS_ = 1;
constexpr std::uint32_t FILE_WRITE_ACCESS_ = 2;

// A Win32 error as HRESULT: 0x80070000 | (e & 0xFFFF) for e > 0, e itself otherwise.
constexpr std::int32_t hresultFromWin32(std::int32_t e)
{
    return e <= 0 ? e : static_cast<std::int32_t>(0x80070000u | (static_cast<std::uint32_t>(e) & 0xFFFFu));
}

} // namespace wincode
