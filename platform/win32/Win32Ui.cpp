// Message boxes and string resources: answered by the host and the module's own table.

#include "Win32Host.h"
#include "Win32Internal.h"

#include <dlfcn.h>

#include <cstring>

using namespace win32;

namespace {

// Shows message boxes through a handler supplied by the host and loads strings from a table
// exported by the calling module. Both the wide and narrow box calls fill a MessageBoxCall and
// pass it to showBox, which checks the answer, traces the event and returns the result. The string
// calls share findString and differ in how they copy, convert and cut the text.
const char *buttonsName(UINT type)
{
    // The low four bits hold the button set; icon and other flags sit above them. 0x34 is masked
    // to 4, which is MB_YESNO.
    switch (type & 0x0F) {
    case MB_OK: return "ok";
    case MB_OKCANCEL: return "okcancel";
    case MB_YESNOCANCEL: return "yesnocancel";
    case MB_YESNO: return "yesno";
    default: return "other";
    }
}

const char *answerName(int answer)
{
    switch (answer) {
    case IDOK: return "ok";
    case IDCANCEL: return "cancel";
    case IDYES: return "yes";
    case IDNO: return "no";
    default: return "none";
    }
}

// Is the answer one of the buttons the box shows?
bool answerFits(UINT type, int answer)
{
    switch (type & 0x0F) {
    case MB_OK: return answer == IDOK;
    case MB_OKCANCEL: return answer == IDOK || answer == IDCANCEL;
    case MB_YESNOCANCEL: return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_YESNO: return answer == IDYES || answer == IDNO;
    // An unlisted button set accepts no answer, so showBox returns 0 for it whatever the handler
    // says.
    default: return false;
    }
}

int showBox(const MessageBoxCall &box)
{
    const MessageBoxHandler handler = detail::boxHandler();
    // 0 stands for no answer, which is also the outcome when no handler is set.
    int answer = handler ? handler(box) : 0;
    // An answer the box doesn't offer, such as IDYES for MB_OK, is treated like no answer.
    if (answer != 0 && !answerFits(box.type, answer))
        answer = 0;
    Json::Value event;
    event["kind"] = "messagebox";
    event["caption"] = detail::toUtf8(box.caption);
    event["text"] = detail::toUtf8(box.text);
    event["buttons"] = buttonsName(box.type);
    event["language"] = box.languageId;
    event["answer"] = answerName(answer);
    trace(event);
    // Set after the trace, so nothing done while tracing can replace the error the caller reads.
    if (answer == 0)
        SetLastError(ERROR_CANCELLED);
    return answer;
}

const wchar_t *findString(HINSTANCE instance, UINT id)
{
    if (!instance)
        return nullptr;
    // The instance is used as a dlopen handle, and the module must export its table under this
    // symbol.
    const auto *table = static_cast<const Win32StringTable *>(
        ::dlsym(reinterpret_cast<void *>(instance), KORVANE_STRING_TABLE_SYMBOL));
    if (!table)
        return nullptr;
    // Linear search; if an id occurs twice, the first entry wins.
    for (std::size_t i = 0; i < table->count; ++i) {
        if (table->entries[i].id == id)
            return table->entries[i].text;
    }
    return nullptr;
}

} // namespace

int MessageBoxExW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, WORD languageId)
{
    MessageBoxCall box;
    box.owner = owner;
    box.text = detail::wideArg(text);
    box.caption = detail::wideArg(caption);
    box.type = type;
    box.languageId = languageId;
    return showBox(box);
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    return MessageBoxExW(owner, text, caption, type, 0);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    MessageBoxCall box;
    box.owner = owner;
    box.text = fromAnsi(text);
    box.caption = fromAnsi(caption);
    box.type = type;
    return showBox(box);
}

// As Windows: copies at most bufferMax-1 characters and terminates; 0 when missing or empty.
// bufferMax 0 asks for a read-only pointer to the text itself.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax)
{
    const wchar_t *text = findString(instance, id);
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int length = text ? static_cast<int>(std::wcslen(text)) : 0;
    // Here buffer is really the address of a pointer. It receives the table's own text, or null
    // with length 0 when the id is missing, and no last error is set.
    if (bufferMax == 0) {
        *reinterpret_cast<const wchar_t **>(buffer) = text;
        return length;
    }
    if (!text || length == 0) {
        buffer[0] = L'\0';
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // Leaves room for the terminator: five characters with bufferMax 4 give n = 3, so three are
    // copied and 3 is returned.
    const int n = length < bufferMax - 1 ? length : bufferMax - 1;
    std::wmemcpy(buffer, text, static_cast<std::size_t>(n));
    buffer[n] = L'\0';
    return n;
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax)
{
    // A size of 0 is refused, unlike in LoadStringW, as the table has no narrow text to point to.
    if (!buffer || bufferMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const wchar_t *text = findString(instance, id);
    if (!text || !*text) {
        buffer[0] = '\0';
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // The -1 length makes the conversion include the terminator, hence the n - 1 returned below.
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, bufferMax, nullptr, nullptr);
    if (n <= 0) {
        // Too long: Windows truncates.
        std::string all(static_cast<std::size_t>(WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr)), '\0');
        WideCharToMultiByte(CP_ACP, 0, text, -1, &all[0], static_cast<int>(all.size()), nullptr, nullptr);
        std::memcpy(buffer, all.data(), static_cast<std::size_t>(bufferMax - 1));
        buffer[bufferMax - 1] = '\0';
        return bufferMax - 1;
    }
    return n - 1;
}
