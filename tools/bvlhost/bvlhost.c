/* bvlhost: loads the accelerator's GUI library by name, calls its exports as a script says and
 * prints one JSON line per command on standard output.
 *
 *   bvlhost [script]        (standard input when no script is given)
 *
 * Script: one command a line; words are separated by blanks, "..." quotes a word (\" and \\
 * inside), null stands for a null pointer and "" for the empty string; # starts a comment.
 *   load [path]                       dlopen (RTLD_NOW | RTLD_NODELETE), bind all twelve exports;
 *                                     default: the library beside this program
 *   init DEFAULT USER SUBKEY [nocb]   BVL_Init with the host callback (or none)
 *   getconfig null | size | nosize | buf N
 *   names     null | size | nosize | buf N
 *   setprio 0|1   setteaming 0|1   setactive NAME
 *   update N [NAME IN OUT]...         BVL_UpdateInterface; "update N itemsnull" passes no array
 *   isvisible   show LANG   close   pretranslate   delayfree   callbacks
 */
#define _GNU_SOURCE
#include "BvlApi.h"

#include <dlfcn.h>
#include <inttypes.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#ifndef BVLUI_FILE_NAME
#define BVLUI_FILE_NAME "libBvlUI.so"
#endif

/* Bounds the words taken from one line; splitWords leaves anything after the 64th unread. Since
   update spends two words on itself and its count and three on each item, one line can describe at
   most 20 items. */
#define MAX_WORDS 64
/* The offset of 16 keeps the buffer inside the block as aligned as the block itself, for types
   that need up to 16 bytes. */
#define GUARD 16
#define FILL 0xCC

/* Non-null only after a load that found every export. requireLoaded tests this handle alone, so it
   also vouches for the function pointers below. */
static void *g_lib;
static int g_callbacks;
/* Despite the name this covers all callbacks so far: the first wrong context sets it to 0 and
   nothing sets it back. */
static int g_lastContextOk = 1;
/* Only the address matters. It goes to BVL_Init and onConfigChanged compares it; the value is
   never read. */
static int g_context;

/* Filled by cmdLoad through bind, and null where an export is missing. Call them only after
   requireLoaded has returned 1. */
static PFN_BVL_Init pInit;
static PFN_BVL_ShowMainWindow pShow;
static PFN_BVL_IsVisible pIsVisible;
static PFN_BVL_CloseMainWindow pClose;
static PFN_BVL_GetConfig pGetConfig;
static PFN_BVL_UpdateInterface pUpdate;
static PFN_BVL_QueryAllProfileNames pNames;
static PFN_BVL_SetPrioritization pSetPrio;
static PFN_BVL_SetActiveProfile pSetActive;
static PFN_BVL_SetTeaming pSetTeaming;
static PFN_BVL_PreTranslateMessage pPreTranslate;
static PFN_BVL_DelayFreeModule pDelayFree;

static void onConfigChanged(void *context)
{
    /* Only records the event and prints nothing, as output from here could land in the middle of
       another command's JSON line. The callbacks command reports the totals. */
    ++g_callbacks;
    if (context != &g_context)
        g_lastContextOk = 0;
}

/* ---- text ------------------------------------------------------------------------------------ */

/* UTF-8 to a fresh NUL-terminated UTF-16 string (invalid bytes become U+FFFD). */
static char16_t *toUtf16(const char *s)
{
    size_t n = strlen(s);
    /* No input byte yields more than one unit on average, even with surrogate pairs, so this size
       is ample. The caller frees the result; when memory runs out the program ends with exit code
       3. */
    char16_t *out = malloc((n + 1) * 2 * sizeof(char16_t));
    size_t o = 0;
    if (!out)
        exit(3);
    for (size_t i = 0; i < n;) {
        unsigned char c = (unsigned char)s[i];
        uint32_t cp = 0xFFFD;
        /* Number of continuation bytes the lead byte announces, e.g. 2 for 0xE2; -1 for a byte
           that cannot start a character. */
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        /* A sequence cut off by the end of the string counts as invalid: with n 3, a 0xE2 at index
           1 would need index 3. For plain ASCII the limit is raised by one, so the test cannot
           hit. The sign is checked first because the cast would turn -1 into a huge number. */
        if (extra < 0 || i + (size_t)extra >= n + (extra ? 0 : 1)) {
            ++i;
        } else {
            /* The mask keeps the payload bits of the lead byte. For E2 82 AC it is 0x0F, giving 2;
               the loop then makes 0x82 and finally 0x20AC. */
            cp = extra == 0 ? c : (uint32_t)(c & (0x3F >> extra));
            int ok = 1;
            for (int k = 1; k <= extra; ++k) {
                unsigned char cc = (unsigned char)s[i + (size_t)k];
                if ((cc & 0xC0) != 0x80)
                    ok = 0;
                cp = (cp << 6) | (cc & 0x3F);
            }
            /* After a bad continuation byte only the lead byte is dropped, so the next bytes are
               read afresh: C3 41 becomes U+FFFD followed by A. */
            if (!ok) {
                cp = 0xFFFD;
                ++i;
            } else {
                i += (size_t)extra + 1;
            }
        }
        /* Code points above the 16-bit range need a surrogate pair: 0x1F600 less 0x10000 is
           0xF600, which splits into D83D and DE00. */
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out[o++] = (char16_t)(0xD800 | (cp >> 10));
            out[o++] = (char16_t)(0xDC00 | (cp & 0x3FF));
        } else {
            out[o++] = (char16_t)cp;
        }
    }
    out[o] = 0;
    return out;
}

/* Prints a UTF-16 string (NUL-terminated, at most max units) as a JSON string. */
static void printJsonUtf16(const char16_t *s, size_t max)
{
    putchar('"');
    /* The limit is tested before the unit is read, so text without a terminator ends at max units
       and not beyond the buffer. */
    for (size_t i = 0; i < max && s[i]; ++i) {
        uint32_t cp = s[i];
        /* Joins a surrogate pair only if its second half also lies within max. D83D DE00 gives
           0x10000 + 0xF400 + 0x200 = 0x1F600, and the extra step skips the second half. */
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < max && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        if (cp == '"' || cp == '\\') {
            printf("\\%c", (char)cp);
        } else if (cp < 0x20) {
            printf("\\u%04x", (unsigned)cp);
        } else if (cp < 0x80) {
            putchar((int)cp);
        } else if (cp < 0x800) {
            /* From here on the code point is written as UTF-8 bytes, e.g. 0xE9 as C3 A9. */
            putchar((int)(0xC0 | (cp >> 6)));
            putchar((int)(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            putchar((int)(0xE0 | (cp >> 12)));
            putchar((int)(0x80 | ((cp >> 6) & 0x3F)));
            putchar((int)(0x80 | (cp & 0x3F)));
        } else {
            putchar((int)(0xF0 | (cp >> 18)));
            putchar((int)(0x80 | ((cp >> 12) & 0x3F)));
            putchar((int)(0x80 | ((cp >> 6) & 0x3F)));
            putchar((int)(0x80 | (cp & 0x3F)));
        }
    }
    putchar('"');
}

static void printJsonUtf8(const char *s)
{
    putchar('"');
    /* Bytes from 0x80 up pass through unchanged, so UTF-8 input stays UTF-8. The unsigned casts
       keep those bytes from counting as control characters where char is signed. */
    for (; *s; ++s) {
        if (*s == '"' || *s == '\\')
            printf("\\%c", *s);
        else if ((unsigned char)*s < 0x20)
            printf("\\u%04x", (unsigned)(unsigned char)*s);
        else
            putchar(*s);
    }
    putchar('"');
}

/* ---- script words ----------------------------------------------------------------------------- */

typedef struct Word
{
    /* Points into the line buffer that splitWords cut up, so it is valid only as long as that
       buffer and must not be freed. */
    char *text;
    int isNull;
} Word;

static int splitWords(char *line, Word *words)
{
    /* Works in place: terminators are written into the line and no text is copied. Returns the
       number of words, 0 for a blank or comment line. */
    int n = 0;
    char *p = line;
    while (*p && n < MAX_WORDS) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
        /* A # opens a comment only where a word would begin; in a#b it is part of the word. */
        if (!*p || *p == '#')
            break;
        Word *w = &words[n++];
        w->isNull = 0;
        if (*p == '"') {
            /* The write position trails the read position, as each escape shrinks the text by one
               character, so unescaping needs no second buffer. */
            char *out = ++p;
            w->text = out;
            while (*p && *p != '"') {
                /* The backslash is dropped and the character after it is taken literally, which
                   keeps an escaped quote from ending the word. */
                if (*p == '\\' && p[1])
                    ++p;
                *out++ = *p++;
            }
            /* Step past the closing quote before terminating. Without escapes the terminator lands
               on that very quote, and p left there would see the end of the line and lose the
               remaining words. */
            if (*p == '"')
                ++p;
            *out = 0;
            if (*p)
                ++p;
        } else {
            w->text = p;
            while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
                ++p;
            if (*p)
                *p++ = 0;
            /* Tested only for bare words, so "null" in quotes remains ordinary four-letter text. */
            w->isNull = strcmp(w->text, "null") == 0;
        }
    }
    return n;
}

static char16_t *wordUtf16(const Word *w)
{
    /* The caller frees the result. A null word gives NULL, which free accepts, so callers need no
       check. */
    return w->isNull ? NULL : toUtf16(w->text);
}

static void printHr(BVL_HRESULT hr)
{
    /* The unsigned cast prints negative codes as eight hex digits, e.g. -1 as 0xFFFFFFFF. */
    printf("\"hr\":\"0x%08" PRIX32 "\"", (uint32_t)hr);
}

static int requireLoaded(const char *cmd)
{
    /* On refusal this prints the command's whole error line, so the caller just returns and prints
       nothing more. */
    if (g_lib)
        return 1;
    printf("{\"cmd\":\"%s\",\"error\":\"library not loaded\"}\n", cmd);
    return 0;
}

/* ---- commands --------------------------------------------------------------------------------- */

static void *bind(const char *name, int *missing)
{
    /* Runs while cmdLoad has the JSON array "missing" open: each name not found becomes an
       element, with a comma before all but the first. */
    void *f = dlsym(g_lib, name);
    if (!f) {
        if (*missing)
            putchar(',');
        printJsonUtf8(name);
        ++*missing;
    }
    return f;
}

static void cmdLoad(int n, Word *w)
{
    char path[PATH_MAX + 64];
    if (n > 1) {
        snprintf(path, sizeof path, "%s", w[1].text);
    } else {
        char exe[PATH_MAX];
        /* readlink adds no terminator, so one byte is held back for the zero written next. On
           failure len is -1 and exe becomes the empty string. */
        ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
        exe[len > 0 ? len : 0] = 0;
        char *slash = strrchr(exe, '/');
        if (slash)
            *slash = 0;
        snprintf(path, sizeof path, "%s/%s", exe, BVLUI_FILE_NAME);
    }
    /* RTLD_NOW makes unresolved functions fail here, where the error can be reported, and not at
       the first call. */
    g_lib = dlopen(path, RTLD_NOW | RTLD_NODELETE);
    if (!g_lib) {
        printf("{\"cmd\":\"load\",\"ok\":false,\"error\":");
        printJsonUtf8(dlerror());
        printf("}\n");
        return;
    }
    int missing = 0;
    printf("{\"cmd\":\"load\",\"missing\":[");
    pInit = (PFN_BVL_Init)bind("BVL_Init", &missing);
    pShow = (PFN_BVL_ShowMainWindow)bind("BVL_ShowMainWindow", &missing);
    pIsVisible = (PFN_BVL_IsVisible)bind("BVL_IsVisible", &missing);
    pClose = (PFN_BVL_CloseMainWindow)bind("BVL_CloseMainWindow", &missing);
    pGetConfig = (PFN_BVL_GetConfig)bind("BVL_GetConfig", &missing);
    pUpdate = (PFN_BVL_UpdateInterface)bind("BVL_UpdateInterface", &missing);
    pNames = (PFN_BVL_QueryAllProfileNames)bind("BVL_QueryAllProfileNames", &missing);
    pSetPrio = (PFN_BVL_SetPrioritization)bind("BVL_SetPrioritization", &missing);
    pSetActive = (PFN_BVL_SetActiveProfile)bind("BVL_SetActiveProfile", &missing);
    pSetTeaming = (PFN_BVL_SetTeaming)bind("BVL_SetTeaming", &missing);
    pPreTranslate = (PFN_BVL_PreTranslateMessage)bind("BVL_PreTranslateMessage", &missing);
    pDelayFree = (PFN_BVL_DelayFreeModule)bind("BVL_DelayFreeModule", &missing);
    printf("],\"ok\":%s}\n", missing ? "false" : "true");
    /* A single missing export fails the whole load; clearing the handle keeps later commands away
       from the null pointers. */
    if (missing) {
        g_lib = NULL;
    }
}

static void cmdInit(int n, Word *w)
{
    if (!requireLoaded("init"))
        return;
    /* n includes the command word, so three arguments make 4. */
    if (n < 4) {
        printf("{\"cmd\":\"init\",\"error\":\"init DEFAULT USER SUBKEY [nocb]\"}\n");
        return;
    }
    char16_t *def = wordUtf16(&w[1]);
    char16_t *user = wordUtf16(&w[2]);
    char16_t *key = wordUtf16(&w[3]);
    int withCallback = !(n > 4 && strcmp(w[4].text, "nocb") == 0);
    /* The context is passed even with nocb. The three strings live only for the duration of this
       call. */
    BVL_HRESULT hr = pInit(def, user, key, withCallback ? onConfigChanged : NULL, &g_context);
    free(def);
    free(user);
    free(key);
    printf("{\"cmd\":\"init\",");
    printHr(hr);
    printf("}\n");
}

static int allFill(const unsigned char *p, size_t n)
{
    /* An empty range counts as untouched. */
    for (size_t i = 0; i < n; ++i) {
        if (p[i] != FILL)
            return 0;
    }
    return 1;
}

/* Runs BVL_GetConfig or BVL_QueryAllProfileNames with the buffer and size the mode names. */
static void cmdBuffer(const char *cmd, int n, Word *w)
{
    if (!requireLoaded(cmd))
        return;
    const int config = strcmp(cmd, "getconfig") == 0;
    const char *mode = n > 1 ? w[1].text : "size";
    uint32_t size = 0;
    uint32_t *sizeArg = &size;
    unsigned char *buffer = NULL;
    size_t bytes = 0;
    /* The modes set the two arguments independently: null passes neither, size only the size
       variable (starting at 0), nosize only a 64-byte buffer, and buf N both. */
    if (strcmp(mode, "null") == 0) {
        sizeArg = NULL;
    } else if (strcmp(mode, "nosize") == 0) {
        bytes = 64;
        sizeArg = NULL;
    } else if (strcmp(mode, "buf") == 0 && n > 2) {
        /* With N 0 no block is allocated, so the call is the same as in size mode. */
        bytes = (size_t)strtoul(w[2].text, NULL, 10);
        size = (uint32_t)bytes;
    } else if (strcmp(mode, "size") != 0) {
        printf("{\"cmd\":\"%s\",\"error\":\"mode: null, size, nosize or buf N\"}\n", cmd);
        return;
    }
    unsigned char *block = NULL;
    if (bytes) {
        /* Guard bytes on both sides show any write outside the buffer. */
        block = malloc(bytes + 2 * GUARD);
        if (!block)
            exit(3);
        memset(block, FILL, bytes + 2 * GUARD);
        /* For buf 32 the block has 64 bytes: guard at 0 to 15, buffer at 16 to 47, guard at 48 to
           63. */
        buffer = block + GUARD;
    }
    BVL_HRESULT hr = config ? pGetConfig((BvlConfig *)buffer, sizeArg) : pNames((BvlProfileNames *)buffer, sizeArg);
    printf("{\"cmd\":\"%s\",", cmd);
    printHr(hr);
    /* Printed after the call, so it shows what the library left in the variable, on failure too. */
    if (sizeArg)
        printf(",\"size\":%" PRIu32, size);
    if (block) {
        printf(",\"untouched\":%s", allFill(buffer, bytes) ? "true" : "false");
        printf(",\"guards\":%s", allFill(block, GUARD) && allFill(buffer + bytes, GUARD) ? "true" : "false");
        /* Only a successful call has filled the buffer; otherwise these fields would just show the
           fill pattern. */
        if (hr == BVL_S_OK && config) {
            const BvlConfig *c = (const BvlConfig *)buffer;
            printf(",\"prioritizationOn\":%" PRIu32 ",\"teamingOn\":%" PRIu32 ",\"teamingProfile\":%" PRId32,
                   c->prioritizationOn, c->teamingOn, c->teamingProfile);
            printf(",\"reservedUntouched\":%s", allFill(buffer + 12, 4) ? "true" : "false");
            /* The offset shows where the library's pointer leads, while the text itself is read
               from the fixed position after the header, whatever the pointer says. */
            printf(",\"nameOffset\":%td,\"name\":", (const unsigned char *)c->currentProfile - buffer);
            printJsonUtf16((const char16_t *)(buffer + BVL_CONFIG_HEADER_SIZE), (bytes - BVL_CONFIG_HEADER_SIZE) / 2);
        } else if (hr == BVL_S_OK) {
            const BvlProfileNames *names = (const BvlProfileNames *)buffer;
            printf(",\"count\":%" PRIu32 ",\"reservedUntouched\":%s,\"offsets\":[", names->count,
                   allFill(buffer + 4, 4) ? "true" : "false");
            for (uint32_t i = 0; i < names->count; ++i)
                printf("%s%td", i ? "," : "", (const unsigned char *)names->names[i] - buffer);
            printf("],\"names\":[");
            for (uint32_t i = 0; i < names->count; ++i) {
                const unsigned char *text = (const unsigned char *)names->names[i];
                if (i)
                    putchar(',');
                /* A name pointer outside the buffer is printed as null and not followed. Otherwise
                   the rest of the buffer bounds the text: at offset 40 of 64 bytes that is 12
                   units. */
                if (text < buffer || text >= buffer + bytes)
                    printf("null");
                else
                    printJsonUtf16((const char16_t *)text, (size_t)(buffer + bytes - text) / 2);
            }
            printf("]");
        }
        free(block);
    }
    printf("}\n");
}

static void cmdUpdate(int n, Word *w)
{
    if (!requireLoaded("update"))
        return;
    uint32_t count = n > 1 ? (uint32_t)strtoul(w[1].text, NULL, 10) : 0;
    /* The count still goes to the library as given, so a nonzero count can be combined with a null
       array. */
    if (n > 2 && strcmp(w[2].text, "itemsnull") == 0) {
        pUpdate(count, NULL);
        printf("{\"cmd\":\"update\",\"count\":%" PRIu32 ",\"items\":null}\n", count);
        return;
    }
    /* Each item takes three words, so update 2 needs six after the count. A bare update has n 1
       and count 0; the difference wraps to a large number and the call goes ahead with no items. */
    if ((uint32_t)(n - 2) < 3 * count) {
        printf("{\"cmd\":\"update\",\"error\":\"update N followed by N times NAME IN OUT\"}\n");
        return;
    }
    /* Asks for at least one element because calloc may return NULL for zero, which would look like
       running out of memory. */
    tagBVL_INTF_INFO *items = calloc(count ? count : 1, sizeof *items);
    if (!items)
        exit(3);
    for (uint32_t i = 0; i < count; ++i) {
        /* Item i starts at word 2 + 3i: the second item uses words 5, 6 and 7. */
        items[i].name = wordUtf16(&w[2 + 3 * i]);
        items[i].inKbps = (int32_t)strtol(w[3 + 3 * i].text, NULL, 10);
        items[i].outKbps = (int32_t)strtol(w[4 + 3 * i].text, NULL, 10);
    }
    pUpdate(count, items);
    for (uint32_t i = 0; i < count; ++i)
        free((void *)items[i].name);
    free(items);
    printf("{\"cmd\":\"update\",\"count\":%" PRIu32 "}\n", count);
}

static void cmdSetter(const char *cmd, int n, Word *w)
{
    if (!requireLoaded(cmd))
        return;
    BVL_HRESULT hr;
    if (strcmp(cmd, "setactive") == 0) {
        /* Without a name, or with the word null, the library gets a null pointer; "" gives an
           empty string instead. */
        char16_t *name = n > 1 ? wordUtf16(&w[1]) : NULL;
        hr = pSetActive(name);
        free(name);
    } else {
        /* A missing value counts as 0. Only setprio and setteaming reach this branch. */
        BVL_BOOL on = n > 1 ? (BVL_BOOL)strtol(w[1].text, NULL, 10) : 0;
        hr = strcmp(cmd, "setprio") == 0 ? pSetPrio(on) : pSetTeaming(on);
    }
    printf("{\"cmd\":\"%s\",", cmd);
    printHr(hr);
    printf("}\n");
}

static void runLine(char *line)
{
    Word w[MAX_WORDS];
    int n = splitWords(line, w);
    /* Blank and comment lines produce no output at all. */
    if (n == 0)
        return;
    const char *cmd = w[0].text;
    if (strcmp(cmd, "load") == 0) {
        cmdLoad(n, w);
    } else if (strcmp(cmd, "init") == 0) {
        cmdInit(n, w);
    } else if (strcmp(cmd, "getconfig") == 0 || strcmp(cmd, "names") == 0) {
        cmdBuffer(cmd, n, w);
    } else if (strcmp(cmd, "setprio") == 0 || strcmp(cmd, "setteaming") == 0 || strcmp(cmd, "setactive") == 0) {
        cmdSetter(cmd, n, w);
    } else if (strcmp(cmd, "update") == 0) {
        cmdUpdate(n, w);
    } else if (strcmp(cmd, "isvisible") == 0) {
        if (requireLoaded(cmd))
            printf("{\"cmd\":\"isvisible\",\"visible\":%" PRId32 "}\n", pIsVisible());
    } else if (strcmp(cmd, "show") == 0) {
        if (requireLoaded(cmd)) {
            /* There is no parent window to pass. LANG is read as decimal, is 0 when missing, and
               keeps only its low 16 bits. */
            BVL_HRESULT hr = pShow(NULL, (uint16_t)(n > 1 ? strtoul(w[1].text, NULL, 10) : 0));
            printf("{\"cmd\":\"show\",");
            printHr(hr);
            printf("}\n");
        }
    } else if (strcmp(cmd, "close") == 0) {
        if (requireLoaded(cmd)) {
            pClose();
            printf("{\"cmd\":\"close\"}\n");
        }
    } else if (strcmp(cmd, "pretranslate") == 0) {
        if (requireLoaded(cmd))
            printf("{\"cmd\":\"pretranslate\",\"handled\":%" PRId32 "}\n", pPreTranslate(NULL));
    } else if (strcmp(cmd, "delayfree") == 0) {
        if (requireLoaded(cmd)) {
            pDelayFree();
            printf("{\"cmd\":\"delayfree\"}\n");
        }
    } else if (strcmp(cmd, "callbacks") == 0) {
        /* Needs no loaded library, since it reads only this program's own counters. */
        printf("{\"cmd\":\"callbacks\",\"count\":%d,\"contextOk\":%s}\n", g_callbacks, g_lastContextOk ? "true" : "false");
    } else {
        printf("{\"cmd\":");
        /* This word can be anything from the script and has to be escaped; the names printed
           elsewhere have matched a fixed command. */
        printJsonUtf8(cmd);
        printf(",\"error\":\"unknown command\"}\n");
    }
    /* Flushing after each command keeps the finished lines even if a later library call crashes,
       and lets a reader on a pipe see them at once. */
    fflush(stdout);
}

int main(int argc, char **argv)
{
    FILE *script = stdin;
    /* Exit code 2 means the script could not be opened. Errors of single commands show only in
       their JSON lines and leave the exit code at 0. */
    if (argc > 1 && !(script = fopen(argv[1], "r"))) {
        fprintf(stderr, "bvlhost: cannot open %s\n", argv[1]);
        return 2;
    }
    char line[8192];
    /* fgets returns at most 8191 characters at a time, so a script line has to fit in that to be
       run as one command. */
    while (fgets(line, sizeof line, script))
        runLine(line);
    if (script != stdin)
        fclose(script);
    return 0;
}
