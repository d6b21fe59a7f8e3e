/* The boundary of the accelerator's GUI library (BvlUI): the twelve exports, their records and
 * result codes, for x86-64 Linux. C and C++ alike include it (the C test host, the accelerator
 * program, the library itself).
 *
 * - Every export has C linkage and no decoration; the host binds them by name with dlsym.
 * - Strings are NUL-terminated UTF-16 (char16_t); HRESULT and BOOL are 32-bit signed.
 * - The caller owns every buffer: ask for the size with a null buffer, then call again with a
 *   buffer of that size. The records point only into the caller's own buffer.
 * - Load with RTLD_NODELETE: a library that uses Qt cannot be unloaded safely, and
 *   BVL_DelayFreeModule does nothing.
 * - Call every export on the host's GUI thread; the library creates no QApplication, so windows
 *   open only in a host that has one.
 */
#ifndef BVL_API_H
#define BVL_API_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t BVL_HRESULT;
typedef int32_t BVL_BOOL;

#define BVL_S_OK ((BVL_HRESULT)0)
#define BVL_E_FAIL ((BVL_HRESULT)0x80004005u)
#define BVL_E_OUTOFMEMORY ((BVL_HRESULT)0x8007000Eu)
#define BVL_E_INVALIDARG ((BVL_HRESULT)0x80070057u)
#define BVL_E_ACCESSDENIED ((BVL_HRESULT)0x80070005u)
/* No default profile to fall back on (the system error 1170 as an HRESULT). */
#define BVL_E_NOT_FOUND ((BVL_HRESULT)0x80070492u)
/* No window can be made: the host has no GUI application object (error 1407). */
#define BVL_E_NO_WINDOW_CLASS ((BVL_HRESULT)0x8007057Fu)

/* Called after a setting changed through the library's windows or the policy; never by the
 * exported setters. The argument is the context given to BVL_Init. */
typedef void (*BvlHostCallback)(void *context);

/* Filled by BVL_GetConfig: 24 bytes, then the current profile's name with its NUL. */
typedef struct BvlConfig
{
    uint32_t prioritizationOn;     /* 1 or 0 */
    uint32_t teamingOn;            /* 1 or 0 */
    int32_t teamingProfile;
    uint32_t reserved;             /* not written */
    const char16_t *currentProfile; /* always the buffer's address + 24 */
} BvlConfig;

/* Filled by BVL_QueryAllProfileNames: count, then count pointers, then the texts. */
typedef struct BvlProfileNames
{
    uint32_t count;
    uint32_t reserved;             /* not written */
    const char16_t *names[1];      /* count of them; each points into the same buffer */
} BvlProfileNames;

/* One network interface given to BVL_UpdateInterface (16 bytes). */
typedef struct tagBVL_INTF_INFO
{
    const char16_t *name;          /* null counts as the empty name */
    int32_t inKbps;
    int32_t outKbps;
} tagBVL_INTF_INFO;

/* BVL_PreTranslateMessage keeps its message-record argument; the record is the host's. */
typedef struct BvlHostMessage BvlHostMessage;

#define BVL_CONFIG_HEADER_SIZE 24u
#define BVL_NAMES_HEADER_SIZE 8u

typedef BVL_HRESULT (*PFN_BVL_Init)(const char16_t *defaultProfilesPath, const char16_t *userProfilesPath,
                                    const char16_t *registrySubKey, BvlHostCallback callback, void *context);
typedef BVL_HRESULT (*PFN_BVL_ShowMainWindow)(void *parentWindow, uint16_t language);
typedef BVL_BOOL (*PFN_BVL_IsVisible)(void);
typedef void (*PFN_BVL_CloseMainWindow)(void);
typedef BVL_HRESULT (*PFN_BVL_GetConfig)(BvlConfig *buffer, uint32_t *size);
typedef void (*PFN_BVL_UpdateInterface)(uint32_t count, const tagBVL_INTF_INFO *items);
typedef BVL_HRESULT (*PFN_BVL_QueryAllProfileNames)(BvlProfileNames *buffer, uint32_t *size);
typedef BVL_HRESULT (*PFN_BVL_SetPrioritization)(BVL_BOOL on);
typedef BVL_HRESULT (*PFN_BVL_SetActiveProfile)(const char16_t *name);
typedef BVL_HRESULT (*PFN_BVL_SetTeaming)(BVL_BOOL on);
typedef BVL_BOOL (*PFN_BVL_PreTranslateMessage)(const BvlHostMessage *msg);
typedef void (*PFN_BVL_DelayFreeModule)(void);

#ifdef BVL_BUILDING_LIBRARY
#define BVL_EXPORT __attribute__((visibility("default")))
BVL_EXPORT BVL_HRESULT BVL_Init(const char16_t *defaultProfilesPath, const char16_t *userProfilesPath,
                                const char16_t *registrySubKey, BvlHostCallback callback, void *context);
BVL_EXPORT BVL_HRESULT BVL_ShowMainWindow(void *parentWindow, uint16_t language);
BVL_EXPORT BVL_BOOL BVL_IsVisible(void);
BVL_EXPORT void BVL_CloseMainWindow(void);
BVL_EXPORT BVL_HRESULT BVL_GetConfig(BvlConfig *buffer, uint32_t *size);
BVL_EXPORT void BVL_UpdateInterface(uint32_t count, const tagBVL_INTF_INFO *items);
BVL_EXPORT BVL_HRESULT BVL_QueryAllProfileNames(BvlProfileNames *buffer, uint32_t *size);
BVL_EXPORT BVL_HRESULT BVL_SetPrioritization(BVL_BOOL on);
BVL_EXPORT BVL_HRESULT BVL_SetActiveProfile(const char16_t *name);
BVL_EXPORT BVL_HRESULT BVL_SetTeaming(BVL_BOOL on);
BVL_EXPORT BVL_BOOL BVL_PreTranslateMessage(const BvlHostMessage *msg);
BVL_EXPORT void BVL_DelayFreeModule(void);
#endif

#ifdef __cplusplus
} /* extern "C" */
static_assert(sizeof(BvlConfig) == 24 && offsetof(BvlConfig, currentProfile) == 16, "BvlConfig layout");
static_assert(offsetof(BvlProfileNames, names) == 8, "BvlProfileNames layout");
static_assert(sizeof(tagBVL_INTF_INFO) == 16 && offsetof(tagBVL_INTF_INFO, inKbps) == 8
                  && offsetof(tagBVL_INTF_INFO, outKbps) == 12, "tagBVL_INTF_INFO layout");
#else
_Static_assert(sizeof(BvlConfig) == 24 && offsetof(BvlConfig, currentProfile) == 16, "BvlConfig layout");
_Static_assert(offsetof(BvlProfileNames, names) == 8, "BvlProfileNames layout");
_Static_assert(sizeof(tagBVL_INTF_INFO) == 16, "tagBVL_INTF_INFO layout");
#endif

#endif /* BVL_API_H */
