/* A stand-in GUI library for the binding tests: the exports with a scripted configuration.
 * Built twice: complete, and without BVL_SetTeaming (STUB_NO_TEAMING). */
#define BVL_BUILDING_LIBRARY
#include "BvlApi.h"

#include <string.h>

/* Null until BVL_Init stores the host's callback, which is why Stub_Change tests it before
   calling. */
static BvlHostCallback g_callback;
static void *g_context;
static uint32_t g_prioritization = 1;
static const char16_t g_profile[] = u"Default";
static int g_getConfigCalls;
static uint32_t g_teamingOn;
static int32_t g_teamingProfile = 3;
/* The last interface list reported, copied. */
static int g_updates;
/* The count is kept as reported, but the arrays hold only the first 8 entries. After a report of
   10, Stub_InterfaceCount gives 10 while Stub_InterfaceIn(8) gives -1. */
static uint32_t g_intfCount;
static int32_t g_intfIn[8], g_intfOut[8];
static char16_t g_intfName[8][64];

BVL_HRESULT BVL_Init(const char16_t *d, const char16_t *u, const char16_t *k, BvlHostCallback cb, void *ctx)
{
    (void)d; (void)u; (void)k;
    g_callback = cb;
    g_context = ctx;
    return BVL_S_OK;
}
BVL_HRESULT BVL_ShowMainWindow(void *p, uint16_t l) { (void)p; (void)l; return BVL_S_OK; }
BVL_BOOL BVL_IsVisible(void) { return 0; }
void BVL_CloseMainWindow(void) {}
/* Asks for too little at first, then answers a small buffer with more data. */
BVL_HRESULT BVL_GetConfig(BvlConfig *buffer, uint32_t *size)
{
    /* The profile text is stored right behind the header: "Default" and its terminator are 8 units
       of 2 bytes, so 16 bytes more. */
    const uint32_t needed = BVL_CONFIG_HEADER_SIZE + sizeof g_profile;
    ++g_getConfigCalls;
    /* A caller that trusts this 8 comes back with a buffer below needed, gets the real size with
       0x800700EA (ERROR_MORE_DATA as an HRESULT), and succeeds on its third call. All three are
       counted. */
    if (!buffer) {
        *size = 8;
        return BVL_S_OK;
    }
    if (*size < needed) {
        *size = needed;
        return (BVL_HRESULT)0x800700EAu;
    }
    buffer->prioritizationOn = g_prioritization;
    buffer->teamingOn = g_teamingOn;
    buffer->teamingProfile = g_teamingProfile;
    /* Points into the caller's own buffer, so the name lives as long as that buffer, and a byte
       copy of it would still point to the old one. */
    buffer->currentProfile = (const char16_t *)((char *)buffer + BVL_CONFIG_HEADER_SIZE);
    memcpy((char *)buffer + BVL_CONFIG_HEADER_SIZE, g_profile, sizeof g_profile);
    return BVL_S_OK;
}
/* A null list counts as no interfaces, whatever c says. Slots beyond a shorter new list keep their
   old values, so read only below the count. */
void BVL_UpdateInterface(uint32_t c, const tagBVL_INTF_INFO *items)
{
    uint32_t i, k;
    ++g_updates;
    g_intfCount = items ? c : 0;
    for (i = 0; i < g_intfCount && i < 8; ++i) {
        g_intfIn[i] = items[i].inKbps;
        g_intfOut[i] = items[i].outKbps;
        /* Stops at 63 units to leave room for the terminator in a 64-unit slot; a null name ends
           up as an empty string. */
        for (k = 0; k < 63 && items[i].name && items[i].name[k]; ++k)
            g_intfName[i][k] = items[i].name[k];
        g_intfName[i][k] = 0;
    }
}
BVL_HRESULT BVL_QueryAllProfileNames(BvlProfileNames *b, uint32_t *s) { (void)b; *s = 8; return BVL_S_OK; }
/* Stores any nonzero value as 1 and does not call the host back; only Stub_Change does that. */
BVL_HRESULT BVL_SetPrioritization(BVL_BOOL on) { g_prioritization = on ? 1 : 0; return BVL_S_OK; }
BVL_HRESULT BVL_SetActiveProfile(const char16_t *n) { (void)n; return BVL_S_OK; }
#ifndef STUB_NO_TEAMING
BVL_HRESULT BVL_SetTeaming(BVL_BOOL on) { (void)on; return BVL_S_OK; }
#endif
BVL_BOOL BVL_PreTranslateMessage(const BvlHostMessage *m) { (void)m; return 0; }
void BVL_DelayFreeModule(void) {}

/* For the tests: how often the configuration was asked for; a change as the windows make it. */
__attribute__((visibility("default"))) int Stub_GetConfigCalls(void) { return g_getConfigCalls; }
/* Stores the value before the callback runs, so a host that calls BVL_GetConfig from inside it
   already reads the new one. */
__attribute__((visibility("default"))) void Stub_Change(uint32_t prioritization)
{
    g_prioritization = prioritization;
    if (g_callback)
        g_callback(g_context);
}
/* Silent: the host sees these values only at its next BVL_GetConfig. */
__attribute__((visibility("default"))) void Stub_SetTeaming(uint32_t on, int32_t profile)
{
    g_teamingOn = on;
    g_teamingProfile = profile;
}
__attribute__((visibility("default"))) int Stub_Updates(void) { return g_updates; }
__attribute__((visibility("default"))) uint32_t Stub_InterfaceCount(void) { return g_intfCount; }
__attribute__((visibility("default"))) int32_t Stub_InterfaceIn(uint32_t i) { return i < 8 ? g_intfIn[i] : -1; }
__attribute__((visibility("default"))) int32_t Stub_InterfaceOut(uint32_t i) { return i < 8 ? g_intfOut[i] : -1; }
/* Returns the stub's own storage, which the next BVL_UpdateInterface may overwrite; copy it to
   keep it. */
__attribute__((visibility("default"))) const char16_t *Stub_InterfaceName(uint32_t i) { return i < 8 ? g_intfName[i] : u""; }
