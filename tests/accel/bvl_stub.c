/* A stand-in GUI library for the binding tests: the exports with a scripted configuration.
 * Built twice: complete, and without BVL_SetTeaming (STUB_NO_TEAMING). */
#define BVL_BUILDING_LIBRARY
#include "BvlApi.h"

#include <string.h>

static BvlHostCallback g_callback;
static void *g_context;
static uint32_t g_prioritization = 1;
static const char16_t g_profile[] = u"Default";
static int g_getConfigCalls;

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
    const uint32_t needed = BVL_CONFIG_HEADER_SIZE + sizeof g_profile;
    ++g_getConfigCalls;
    if (!buffer) {
        *size = 8;
        return BVL_S_OK;
    }
    if (*size < needed) {
        *size = needed;
        return (BVL_HRESULT)0x800700EAu;
    }
    buffer->prioritizationOn = g_prioritization;
    buffer->teamingOn = 0;
    buffer->teamingProfile = 3;
    buffer->currentProfile = (const char16_t *)((char *)buffer + BVL_CONFIG_HEADER_SIZE);
    memcpy((char *)buffer + BVL_CONFIG_HEADER_SIZE, g_profile, sizeof g_profile);
    return BVL_S_OK;
}
void BVL_UpdateInterface(uint32_t c, const tagBVL_INTF_INFO *i) { (void)c; (void)i; }
BVL_HRESULT BVL_QueryAllProfileNames(BvlProfileNames *b, uint32_t *s) { (void)b; *s = 8; return BVL_S_OK; }
BVL_HRESULT BVL_SetPrioritization(BVL_BOOL on) { g_prioritization = on ? 1 : 0; return BVL_S_OK; }
BVL_HRESULT BVL_SetActiveProfile(const char16_t *n) { (void)n; return BVL_S_OK; }
#ifndef STUB_NO_TEAMING
BVL_HRESULT BVL_SetTeaming(BVL_BOOL on) { (void)on; return BVL_S_OK; }
#endif
BVL_BOOL BVL_PreTranslateMessage(const BvlHostMessage *m) { (void)m; return 0; }
void BVL_DelayFreeModule(void) {}

/* For the tests: how often the configuration was asked for; a change as the windows make it. */
__attribute__((visibility("default"))) int Stub_GetConfigCalls(void) { return g_getConfigCalls; }
__attribute__((visibility("default"))) void Stub_Change(uint32_t prioritization)
{
    g_prioritization = prioritization;
    if (g_callback)
        g_callback(g_context);
}
