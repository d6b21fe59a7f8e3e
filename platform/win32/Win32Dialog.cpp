// The headless window system: dialogs made from templates, their controls, messages as calls.
//
// Every window lives in one table, reached from any thread under its lock; the objects themselves
// are touched only on the thread the dialogs belong to (the host's), and no lock is held while a
// dialog procedure runs, so a procedure may call back into this layer freely. Posted messages
// wait in a locked queue until the host pumps them.
//
//   CreateDialogParamW --> [live] --WM_INITDIALOG, messages, host acts--> [live]
//                            |  DestroyWindow: WM_DESTROY to the procedure, then
//                            v
//                         [gone]: out of the table; calls on it fail, posts to it are dropped

#include "Win32Host.h"
#include "Win32Internal.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cwctype>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

using namespace win32;

namespace {

constexpr DWORD kInvalidWindowHandle = 1400; // ERROR_INVALID_WINDOW_HANDLE
// Counted in UTF-16 units. typeText enforces it; WM_SETTEXT does not.
constexpr std::size_t kDefaultEditLimit = 32767;

// One record serves both dialogs and controls, and the dialog flag decides which message path
// deliver takes. Callers hold it by shared_ptr, so a record stays readable after its window has
// left the table.
struct Window
{
    HWND handle = nullptr;
    bool dialog = false;
    UINT templateId = 0;
    HWND parent = nullptr; // the dialog of a control, the owner of a dialog
    int id = 0;
    Win32ControlKind kind = Win32ControlKind::Static;
    std::wstring text;
    DWORD style = 0;
    DWORD exStyle = 0;
    bool enabled = true;
    bool visible = true;
    bool iconic = false;
    UINT check = BST_UNCHECKED;
    std::size_t limit = kDefaultEditLimit;
    std::vector<std::wstring> items;
    // Runs parallel to items: entry i says whether item i is selected. Both must grow and empty
    // together.
    std::vector<bool> selected;
    // Index of the item last chosen through selectItems, or -1 for none. LB_GETCURSEL reports it.
    int caret = -1;
    DLGPROC procedure = nullptr;
    LONG_PTR userData = 0;
    ULONG_PTR smallIcon = 0;
    // Kept in template order, which groupOf relies on to find the limits of a radio group.
    std::vector<HWND> children;
};

// Holds a handle and not a pointer, because the window may be destroyed while the message waits.
// pumpMessages looks it up again before delivery.
struct Posted
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The state behind every call here. PostMessageW and SetTimer add work and signal the condition
// variable; pumpMessages takes the work out and delivers it with the mutex released. The mutex is
// not recursive, so no helper that locks it, such as find, may be called while it is held.
struct WindowSystem
{
    std::mutex mutex;
    std::map<HWND, std::shared_ptr<Window>> windows;
    std::vector<HWND> dialogs; // live dialogs, oldest first
    // Raised by 0x10 before each use, so the first handle is 0x20010. Destroyed windows do not
    // give their values back, so a stale handle fails its lookup and does not reach a newer
    // window.
    std::uintptr_t next = 0x20000;
    HWND focus = nullptr;
    // The host's own window. It has no entry in windows, so calls that accept it must compare
    // against this field.
    HWND mainWindow = nullptr;
    ULONG_PTR mainSmallIcon = 0;
    // Tables registered by the host, consulted before the module's exported symbol. The pointers
    // are borrowed and must outlive their registration.
    std::map<HINSTANCE, const Win32DialogTable *> moduleDialogs;
    std::deque<Posted> queue;
    std::condition_variable posted;
    struct Timer
    {
        HWND window;
        UINT_PTR id;
        // Already scaled when the timer was set. A later change of the time scale does not reach a
        // running timer.
        std::chrono::steady_clock::duration period;
        std::chrono::steady_clock::time_point due;
    };
    std::vector<Timer> timers;
};

WindowSystem &system()
{
    static WindowSystem s;
    return s;
}

// The shared pointer keeps the record alive even if the window is destroyed right after the lock
// is dropped. A caller that has run a dialog procedure must look the handle up again to learn
// whether the window still exists. The last error is left alone.
std::shared_ptr<Window> find(HWND handle)
{
    WindowSystem &s = system();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto it = s.windows.find(handle);
    return it == s.windows.end() ? nullptr : it->second;
}

std::shared_ptr<Window> findOrFail(HWND handle)
{
    std::shared_ptr<Window> w = find(handle);
    if (!w)
        SetLastError(kInvalidWindowHandle);
    return w;
}

// Takes the lock anew for each lookup and holds none in between. If several controls share an id,
// the first in template order is returned.
std::shared_ptr<Window> child(HWND dialog, int id)
{
    const std::shared_ptr<Window> d = find(dialog);
    if (!d || !d->dialog)
        return nullptr;
    for (HWND h : d->children) {
        std::shared_ptr<Window> c = find(h);
        if (c && c->id == id)
            return c;
    }
    return nullptr;
}

const char *kindName(Win32ControlKind kind)
{
    switch (kind) {
    case Win32ControlKind::PushButton: return "button";
    case Win32ControlKind::AutoRadio: return "radio";
    case Win32ControlKind::GroupBox: return "groupbox";
    case Win32ControlKind::Edit: return "edit";
    case Win32ControlKind::Static: return "static";
    case Win32ControlKind::ListBox: return "listbox";
    }
    return "?";
}

std::string hex(unsigned long v)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%04lX", v);
    return text;
}

void traceWindow(const char *event, const Window &w, UINT message = 0)
{
    Json::Value e;
    e["kind"] = "window";
    e["event"] = event;
    e["template"] = w.templateId;
    // Zero means the event has no message, and the member is then left out of the trace.
    if (message)
        e["message"] = hex(message);
    trace(e);
}

// A table registered through setModuleDialogs wins over the one the module exports. A null
// instance can be served by a registered table alone, since the symbol lookup needs a module.
const Win32DialogTemplate *findTemplate(HINSTANCE instance, UINT id)
{
    const Win32DialogTable *table = nullptr;
    {
        WindowSystem &s = system();
        std::lock_guard<std::mutex> lock(s.mutex);
        const auto it = s.moduleDialogs.find(instance);
        if (it != s.moduleDialogs.end())
            table = it->second;
    }
    if (!table && instance)
        table = static_cast<const Win32DialogTable *>(::dlsym(reinterpret_cast<void *>(instance), KORVANE_DIALOG_TABLE_SYMBOL));
    if (!table)
        return nullptr;
    for (std::size_t i = 0; i < table->count; ++i) {
        if (table->dialogs[i].id == id)
            return &table->dialogs[i];
    }
    return nullptr;
}

// Must be called without the system lock, as the procedure may create, destroy or query windows.
// Without a procedure the result is 0, which dialogMessage takes as not handled.
LRESULT callProcedure(const std::shared_ptr<Window> &dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return dialog->procedure ? dialog->procedure(dialog->handle, message, wParam, lParam) : 0;
}

// A control tells its dialog: WM_COMMAND with the id in the low word and the code in the high word.
void notifyParent(const Window &control, WORD code)
{
    std::shared_ptr<Window> dialog = find(control.parent);
    // For control 5 and EN_CHANGE (0x0300) the packed value is 0x03000005. If the dialog has
    // already gone, the notification is dropped quietly.
    if (dialog)
        callProcedure(dialog, WM_COMMAND, MAKEWPARAM(control.id, code), reinterpret_cast<LPARAM>(control.handle));
}

void notifyFocus(const std::shared_ptr<Window> &control, bool gained)
{
    // The main window and a null focus have no record, so they arrive as null and are skipped.
    // Edits report focus changes unconditionally, list boxes if they carry LBS_NOTIFY, and other
    // kinds not at all.
    if (!control || control->dialog)
        return;
    if (control->kind == Win32ControlKind::Edit)
        notifyParent(*control, gained ? EN_SETFOCUS : EN_KILLFOCUS);
    else if (control->kind == Win32ControlKind::ListBox && (control->style & LBS_NOTIFY))
        notifyParent(*control, gained ? LBN_SETFOCUS : LBN_KILLFOCUS);
}

// Moves the focus; the loser hears first, the winner only if the focus is still its own then.
HWND moveFocus(HWND to)
{
    WindowSystem &s = system();
    HWND old;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        old = s.focus;
        // The focus changes before anyone is told, so a procedure that calls GetFocus while
        // handling the loss already sees the new owner.
        s.focus = to;
    }
    if (old == to)
        return old;
    notifyFocus(find(old), false);
    bool still;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // The procedure may have moved the focus while handling the loss. If going from A to B
        // makes it choose C, the nested call has already told C, and B must not be told it gained
        // anything.
        still = s.focus == to;
    }
    if (still)
        notifyFocus(find(to), true);
    return old;
}

// One collation for sorted list boxes: case folded first, then the exact text.
bool collatesBefore(const std::wstring &a, const std::wstring &b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Folded characters decide first, then length, and the exact text breaks ties: "app" comes
        // before "Apple", and "Apple" before "apple", because "A" has the lower code.
        const wchar_t x = static_cast<wchar_t>(std::towlower(a[i])), y = static_cast<wchar_t>(std::towlower(b[i]));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

LRESULT copyText(const std::wstring &text, WPARAM size, LPARAM buffer)
{
    auto *out = reinterpret_cast<wchar_t *>(buffer);
    if (!out || size == 0)
        return 0;
    // Size counts the terminator too. With "hello" and size 4, "hel" and a zero are written and 3
    // is returned. A null buffer or a size of 0 writes nothing.
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::wmemcpy(out, text.data(), n);
    out[n] = L'\0';
    return static_cast<LRESULT>(n);
}

// Reports the gap and answers 0, so the caller carries on as if the message had done nothing.
LRESULT unknownMessage(const Window &w, UINT message)
{
    detail::unsupported("SendMessageW", "message " + hex(message) + " to the " + kindName(w.kind) + " " + std::to_string(w.id));
    return 0;
}

LRESULT listBoxMessage(const std::shared_ptr<Window> &w, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int count = static_cast<int>(w->items.size());
    // Going through the signed type keeps -1 as -1, so the range tests below refuse it.
    // LB_GETSELITEMS uses the same value as the room in the caller's array.
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case LB_RESETCONTENT:
        w->items.clear();
        w->selected.clear();
        w->caret = -1;
        return 0;
    case LB_ADDSTRING: {
        const std::wstring text = detail::wideArg(reinterpret_cast<LPCWSTR>(lParam));
        auto at = w->items.end();
        // The search relies on the items already being in this collation. Adding "c" to "b", "d"
        // gives position 1, and an equal text goes after those already there.
        if (w->style & LBS_SORT)
            at = std::upper_bound(w->items.begin(), w->items.end(), text, collatesBefore);
        // Worked out before the insert, which invalidates the iterator. The same position keeps
        // the selection flags lined up with the items.
        const auto position = at - w->items.begin();
        w->items.insert(at, text);
        w->selected.insert(w->selected.begin() + position, false);
        return static_cast<LRESULT>(position);
    }
    case LB_GETCOUNT:
        return count;
    case LB_GETTEXTLEN:
        return index >= 0 && index < count ? static_cast<LRESULT>(w->items[index].size()) : LB_ERR;
    case LB_GETTEXT:
        if (index < 0 || index >= count)
            return LB_ERR;
        // The message carries no buffer size, so the caller must provide room for LB_GETTEXTLEN
        // plus the terminator.
        return copyText(w->items[index], w->items[index].size() + 1, lParam);
    case LB_GETCURSEL:
        return w->caret >= 0 && w->caret < count ? w->caret : LB_ERR;
    case LB_GETSEL:
        return index >= 0 && index < count ? (w->selected[index] ? 1 : 0) : LB_ERR;
    case LB_SETSEL: {
        // Minus one applies the new state to all items. Another index outside the list changes
        // nothing and returns LB_ERR.
        const int which = static_cast<int>(lParam);
        for (int i = 0; i < count; ++i) {
            if (which == -1 || which == i)
                w->selected[i] = wParam != 0;
        }
        return which >= -1 && which < count ? 0 : LB_ERR;
    }
    case LB_GETSELCOUNT:
        return static_cast<LRESULT>(std::count(w->selected.begin(), w->selected.end(), true));
    case LB_GETSELITEMS: {
        auto *out = reinterpret_cast<int *>(lParam);
        int n = 0;
        // Writes indexes in ascending order until the caller's array is full: with 1, 3 and 4
        // selected and room for two, it stores 1 and 3 and returns 2.
        for (int i = 0; i < count && n < index; ++i) {
            if (w->selected[i])
                out[n++] = i;
        }
        return n;
    }
    default:
        return unknownMessage(*w, message);
    }
}

LRESULT controlMessage(const std::shared_ptr<Window> &w, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The text messages work alike for all kinds of control, so they are settled before the choice
    // by kind.
    switch (message) {
    case WM_SETTEXT:
        w->text = detail::wideArg(reinterpret_cast<LPCWSTR>(lParam));
        // Text set by the program also raises EN_CHANGE. A procedure that sets this edit from its
        // own EN_CHANGE handler is entered again from inside, so it needs a condition that stops
        // it.
        if (w->kind == Win32ControlKind::Edit)
            notifyParent(*w, EN_CHANGE);
        return TRUE;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_GETTEXT:
        return copyText(w->text, wParam, lParam);
    default:
        break;
    }
    switch (w->kind) {
    case Win32ControlKind::Edit:
        if (message == EM_LIMITTEXT) {
            // Zero asks for the largest limit. Text already in the edit is not cut down.
            w->limit = wParam ? static_cast<std::size_t>(wParam) : 0x7FFFFFFE;
            return 0;
        }
        return unknownMessage(*w, message);
    case Win32ControlKind::AutoRadio:
    case Win32ControlKind::PushButton:
        if (message == BM_GETCHECK)
            return w->check;
        if (message == BM_SETCHECK) {
            w->check = static_cast<UINT>(wParam);
            return 0;
        }
        return unknownMessage(*w, message);
    case Win32ControlKind::ListBox:
        return listBoxMessage(w, message, wParam, lParam);
    default:
        return unknownMessage(*w, message);
    }
}

LRESULT dialogMessage(const std::shared_ptr<Window> &w, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The procedure comes first, and a nonzero result ends the matter: the defaults below are then
    // skipped. WM_CLOSE has no default here, so a dialog stays open unless its procedure destroys
    // it.
    const LRESULT handled = callProcedure(w, message, wParam, lParam);
    if (handled)
        return handled;
    // What the default dialog handling does with what the procedure left.
    switch (message) {
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command internally, so they are masked off: 0xF021
        // still counts as SC_MINIMIZE, 0xF020.
        if ((wParam & 0xFFF0) == SC_MINIMIZE)
            w->iconic = true;
        else if ((wParam & 0xFFF0) == SC_RESTORE)
            w->iconic = false;
        return 0;
    case WM_SETICON: {
        const ULONG_PTR old = w->smallIcon;
        if (wParam == ICON_SMALL)
            w->smallIcon = static_cast<ULONG_PTR>(lParam);
        return static_cast<LRESULT>(old);
    }
    case WM_SETTEXT:
        w->text = detail::wideArg(reinterpret_cast<LPCWSTR>(lParam));
        return TRUE;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_GETTEXT:
        return copyText(w->text, wParam, lParam);
    default:
        return 0;
    }
}

LRESULT deliver(const std::shared_ptr<Window> &w, UINT message, WPARAM wParam, LPARAM lParam)
{
    return w->dialog ? dialogMessage(w, message, wParam, lParam) : controlMessage(w, message, wParam, lParam);
}

// A radio group runs from a control with WS_GROUP up to the next one that has it. For radios 1
// (WS_GROUP), 2 and 3 (WS_GROUP), the group of 2 is 1 and 2. The radio must still be among its
// dialog's live children, since both walks start from its place.
std::vector<std::shared_ptr<Window>> groupOf(const std::shared_ptr<Window> &radio)
{
    std::vector<std::shared_ptr<Window>> all;
    const std::shared_ptr<Window> dialog = find(radio->parent);
    if (!dialog)
        return all;
    for (HWND h : dialog->children) {
        if (std::shared_ptr<Window> c = find(h))
            all.push_back(c);
    }
    const auto at = std::find(all.begin(), all.end(), radio);
    auto first = at;
    while (first != all.begin() && !((*first)->style & WS_GROUP))
        --first;
    // Starts one past the radio, so that its own WS_GROUP does not end the group at once.
    auto last = at + 1;
    while (last != all.end() && !((*last)->style & WS_GROUP))
        ++last;
    std::vector<std::shared_ptr<Window>> group;
    for (auto it = first; it != last; ++it) {
        if ((*it)->kind == Win32ControlKind::AutoRadio)
            group.push_back(*it);
    }
    return group;
}

// Returns false so that callers can report and leave in one statement. The error pointer may be
// null.
bool fail(std::string *error, const std::string &why)
{
    if (error)
        *error = why;
    return false;
}

// Finds the control for a host action and, on failure, tells a missing control apart from a
// missing dialog. The caller still has to check kind, visibility and enabled state.
std::shared_ptr<Window> actOn(HWND dialog, int id, std::string *error)
{
    std::shared_ptr<Window> c = child(dialog, id);
    if (!c)
        fail(error, find(dialog) ? "the dialog has no control " + std::to_string(id) : std::string("no such dialog is open"));
    return c;
}

void destroyWindow(const std::shared_ptr<Window> &w)
{
    // Sent while the dialog and its controls are still in the table, so the procedure can read
    // them one last time. It has to happen before the lock below is taken.
    if (w->dialog)
        callProcedure(w, WM_DESTROY, 0, 0);
    WindowSystem &s = system();
    std::lock_guard<std::mutex> lock(s.mutex);
    // All traces of the dialog go under one lock: controls, focus, list entry and timers. Posts
    // still in the queue stay there, and the pump drops them when their handle is not found.
    for (HWND c : w->children) {
        s.windows.erase(c);
        if (s.focus == c)
            s.focus = nullptr;
    }
    s.windows.erase(w->handle);
    s.dialogs.erase(std::remove(s.dialogs.begin(), s.dialogs.end(), w->handle), s.dialogs.end());
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), [&w](const WindowSystem::Timer &t) { return t.window == w->handle; }),
                   s.timers.end());
    if (s.focus == w->handle)
        s.focus = nullptr;
}

} // namespace

// ---- the calls -----------------------------------------------------------------------------------

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure, LPARAM parameter)
{
    const ULONG_PTR name = reinterpret_cast<ULONG_PTR>(templateName);
    // Windows passes a numeric resource id in the pointer itself, with everything above the low 16
    // bits zero. A larger value is a real pointer to a name.
    if (name > 0xFFFF) {
        detail::unsupported("CreateDialogParamW", "a template named by text");
        return nullptr;
    }
    const Win32DialogTemplate *t = findTemplate(instance, static_cast<UINT>(name));
    if (!t) {
        SetLastError(1814); // ERROR_RESOURCE_NAME_NOT_FOUND
        return nullptr;
    }
    WindowSystem &s = system();
    auto dialog = std::make_shared<Window>();
    dialog->dialog = true;
    dialog->templateId = t->id;
    dialog->parent = owner;
    dialog->text = t->caption ? t->caption : L"";
    dialog->style = t->style;
    dialog->visible = (t->style & WS_VISIBLE) != 0;
    dialog->procedure = procedure;
    std::vector<std::shared_ptr<Window>> controls;
    // The controls are built before the lock is taken; their handles come later, from the shared
    // counter.
    for (std::size_t i = 0; i < t->count; ++i) {
        const Win32ControlTemplate &ct = t->controls[i];
        auto c = std::make_shared<Window>();
        c->id = ct.id;
        c->kind = ct.kind;
        c->text = ct.text ? ct.text : L"";
        c->style = ct.style;
        c->exStyle = ct.exStyle;
        c->enabled = (ct.style & WS_DISABLED) == 0;
        c->visible = (ct.style & WS_VISIBLE) != 0;
        controls.push_back(c);
    }
    HWND firstTabStop = nullptr;
    {
        // The dialog and all its controls enter the table under one lock, so another thread finds
        // either none of them or the full set.
        std::lock_guard<std::mutex> lock(s.mutex);
        dialog->handle = reinterpret_cast<HWND>(s.next += 0x10);
        s.windows[dialog->handle] = dialog;
        s.dialogs.push_back(dialog->handle);
        for (const std::shared_ptr<Window> &c : controls) {
            c->handle = reinterpret_cast<HWND>(s.next += 0x10);
            c->parent = dialog->handle;
            s.windows[c->handle] = c;
            dialog->children.push_back(c->handle);
            if (!firstTabStop && (c->style & WS_TABSTOP))
                firstTabStop = c->handle;
        }
    }
    traceWindow("create", *dialog);
    // The procedure runs before the caller has received the handle, so it must use the one passed
    // to it. The first tab stop goes along as wParam, but the focus is not moved.
    callProcedure(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), parameter);
    // Returned even if the procedure destroyed the dialog during WM_INITDIALOG; IsWindow tells the
    // difference.
    return dialog->handle;
}

BOOL DestroyWindow(HWND window)
{
    const std::shared_ptr<Window> w = findOrFail(window);
    if (!w)
        return FALSE;
    if (!w->dialog) {
        detail::unsupported("DestroyWindow", "a control");
        return FALSE;
    }
    destroyWindow(w);
    // The local pointer keeps the record alive, so its template id can still be read after
    // removal.
    traceWindow("destroy", *w);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return find(window) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command)
{
    const std::shared_ptr<Window> w = findOrFail(window);
    if (!w)
        return FALSE;
    // The result tells whether the window was visible before, not whether the call succeeded.
    const BOOL wasVisible = w->visible ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE: w->visible = false; break;
    case SW_SHOW:
    case SW_SHOWNORMAL: w->visible = true; break;
    case SW_MINIMIZE: w->visible = true; w->iconic = true; break;
    case SW_RESTORE: w->visible = true; w->iconic = false; break;
    default:
        detail::unsupported("ShowWindow", "command " + std::to_string(command));
        return FALSE;
    }
    return wasVisible;
}

BOOL IsIconic(HWND window)
{
    const std::shared_ptr<Window> w = find(window);
    return w && w->iconic ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    const std::shared_ptr<Window> w = findOrFail(window);
    if (!w)
        return FALSE;
    // The result is the earlier state: TRUE means the window was disabled before this call.
    const BOOL wasDisabled = w->enabled ? FALSE : TRUE;
    w->enabled = enable != FALSE;
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window)
{
    const std::shared_ptr<Window> w = find(window);
    return w && w->enabled ? TRUE : FALSE;
}

HWND SetFocus(HWND window)
{
    // The main window is missing from the table, so a failed lookup is checked against it before
    // the handle is refused. Null is accepted and clears the focus.
    if (window && !find(window)) {
        WindowSystem &s = system();
        std::unique_lock<std::mutex> lock(s.mutex);
        if (window != s.mainWindow) {
            lock.unlock();
            SetLastError(kInvalidWindowHandle);
            return nullptr;
        }
    }
    return moveFocus(window);
}

HWND GetFocus()
{
    WindowSystem &s = system();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.focus;
}

HWND GetDlgItem(HWND dialog, int id)
{
    const std::shared_ptr<Window> c = child(dialog, id);
    // The last error separates a dialog that lacks this control from a handle that names no
    // window.
    if (!c)
        SetLastError(find(dialog) ? 1421 /* ERROR_CONTROL_ID_NOT_FOUND */ : kInvalidWindowHandle);
    return c ? c->handle : nullptr;
}

int GetDlgCtrlID(HWND control)
{
    const std::shared_ptr<Window> w = findOrFail(control);
    return w && !w->dialog ? w->id : 0;
}

// Runs the receiver at once, on the calling thread, whichever thread that is. Other threads should
// use PostMessageW, which leaves delivery to the pump.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const std::shared_ptr<Window> w = findOrFail(window);
    return w ? deliver(w, message, wParam, lParam) : 0;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowSystem &s = system();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Lookup and queueing share one lock, so the window exists at the moment the message is
        // accepted. It may still be gone when the pump gets there.
        if (s.windows.count(window)) {
            s.queue.push_back(Posted{window, message, wParam, lParam});
            s.posted.notify_all();
            return TRUE;
        }
    }
    // The lock has been released by now, because the trace sink is host code and may call back
    // into this layer.
    Json::Value e;
    e["kind"] = "window";
    e["event"] = "dropped";
    e["message"] = hex(message);
    trace(e);
    SetLastError(kInvalidWindowHandle);
    return FALSE;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure)
{
    if (procedure) {
        detail::unsupported("SetTimer", "a timer procedure");
        return 0;
    }
    WindowSystem &s = system();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!window || !s.windows.count(window) || !id) {
        SetLastError(kInvalidWindowHandle);
        return 0;
    }
    // With a scale of 0.01, a 1000 ms timer gets a period of 10 ms. timeScale takes the host lock
    // while the system lock is held, so code holding the host lock must not call into the window
    // system.
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::milli>(static_cast<double>(milliseconds) * timeScale()));
    const WindowSystem::Timer timer{window, id, period, std::chrono::steady_clock::now() + period};
    // The same window and id: the timer starts over with the new period.
    auto at = std::find_if(s.timers.begin(), s.timers.end(), [&](const WindowSystem::Timer &t) { return t.window == window && t.id == id; });
    if (at != s.timers.end())
        *at = timer;
    else
        s.timers.push_back(timer);
    // A pump already waiting has chosen its wake-up time without this timer, so it must wake and
    // choose again.
    s.posted.notify_all();
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    WindowSystem &s = system();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto at = std::find_if(s.timers.begin(), s.timers.end(), [&](const WindowSystem::Timer &t) { return t.window == window && t.id == id; });
    if (at == s.timers.end())
        return FALSE;
    // A WM_TIMER the pump has already taken into its batch is still delivered afterwards.
    s.timers.erase(at);
    return TRUE;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessageW(c, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? static_cast<BOOL>(SendMessageW(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text))) : FALSE;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return FALSE;
    SendMessageW(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? static_cast<UINT>(SendMessageW(c, BM_GETCHECK, 0, 0)) : 0;
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    const std::shared_ptr<Window> w = findOrFail(window);
    if (!w)
        return 0;
    if (index != GWLP_USERDATA) {
        detail::unsupported("SetWindowLongPtrW", "index " + std::to_string(index));
        return 0;
    }
    const LONG_PTR old = w->userData;
    w->userData = value;
    return old;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    const std::shared_ptr<Window> w = findOrFail(window);
    if (!w)
        return 0;
    if (index != GWLP_USERDATA) {
        detail::unsupported("GetWindowLongPtrW", "index " + std::to_string(index));
        return 0;
    }
    return w->userData;
}

ULONG_PTR GetClassLongPtrW(HWND window, int index)
{
    if (index != GCLP_HICONSM) {
        detail::unsupported("GetClassLongPtrW", "index " + std::to_string(index));
        return 0;
    }
    WindowSystem &s = system();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Checked before the table, where the main window has no record. The null test stops a
        // null handle from matching while no main window is set.
        if (window && window == s.mainWindow)
            return s.mainSmallIcon;
    }
    const std::shared_ptr<Window> w = findOrFail(window);
    return w ? w->smallIcon : 0;
}

// ---- the host's side -------------------------------------------------------------------------------

namespace win32 {

void setMainWindow(HWND window, ULONG_PTR smallIcon)
{
    WindowSystem &s = system();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.mainWindow = window;
    s.mainSmallIcon = smallIcon;
}

void setModuleDialogs(HINSTANCE instance, const Win32DialogTable *dialogs)
{
    WindowSystem &s = system();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Null removes the registration, and lookups then fall back to the symbol the module exports.
    if (dialogs)
        s.moduleDialogs[instance] = dialogs;
    else
        s.moduleDialogs.erase(instance);
}

std::vector<HWND> liveDialogs()
{
    WindowSystem &s = system();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.dialogs;
}

HWND newestDialog(UINT templateId)
{
    const std::vector<HWND> all = liveDialogs();
    // Walks a snapshot from newest to oldest, so the last dialog opened from a template wins.
    // Template id 0 matches any dialog.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const std::shared_ptr<Window> w = find(*it);
        if (w && (templateId == 0 || w->templateId == templateId))
            return *it;
    }
    return nullptr;
}

UINT dialogTemplateId(HWND dialog)
{
    const std::shared_ptr<Window> w = find(dialog);
    return w && w->dialog ? w->templateId : 0;
}

// Replaces the edit's text as a user would, character by character, with an EN_CHANGE after each
// step. Typing "ab" over "x" sends three: one for clearing and one for each letter. Reaching the
// limit still returns true, so read the control to learn what was accepted.
bool typeText(HWND dialog, int id, const std::wstring &text, std::string *error)
{
    const std::shared_ptr<Window> c = actOn(dialog, id, error);
    if (!c)
        return false;
    if (c->kind != Win32ControlKind::Edit || (c->style & ES_READONLY) || !c->enabled || !c->visible)
        return fail(error, "control " + std::to_string(id) + " takes no typing");
    moveFocus(c->handle);
    if (!c->text.empty()) {
        c->text.clear();
        notifyParent(*c, EN_CHANGE);
    }
    for (wchar_t ch : text) {
        if (!find(c->handle))
            break; // the dialog went away while typing
        // The text is measured afresh for each character, as the procedure may have rewritten it.
        // With a limit of 3 and "ab" present, U+1F600 needs 2 units and is refused.
        if (utf16Units(c->text) + utf16Units(std::wstring(1, ch)) > c->limit)
            break; // Windows beeps and takes no more
        c->text += ch;
        notifyParent(*c, EN_CHANGE);
    }
    return true;
}

bool focusControl(HWND dialog, int id, std::string *error)
{
    // Id 0 stands for the main window. The dialog handle is then not looked at, and the control
    // losing the focus still hears of it.
    if (id == 0) {
        WindowSystem &s = system();
        HWND main;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            main = s.mainWindow;
        }
        moveFocus(main);
        return true;
    }
    const std::shared_ptr<Window> c = actOn(dialog, id, error);
    if (!c)
        return false;
    if (!c->enabled || !c->visible || c->kind == Win32ControlKind::Static || c->kind == Win32ControlKind::GroupBox)
        return fail(error, "control " + std::to_string(id) + " cannot take the focus");
    moveFocus(c->handle);
    return true;
}

bool clickControl(HWND dialog, int id, std::string *error)
{
    const std::shared_ptr<Window> c = actOn(dialog, id, error);
    if (!c)
        return false;
    if (c->kind != Win32ControlKind::PushButton && c->kind != Win32ControlKind::AutoRadio)
        return fail(error, "control " + std::to_string(id) + " is no button");
    if (!c->visible)
        return fail(error, "button " + std::to_string(id) + " is hidden");
    if (!c->enabled)
        return true; // a disabled button takes the click and sends nothing
    // The focus moves before the click is reported, so an edit that loses it can react first. That
    // reaction may destroy the dialog, hence the lookup that follows.
    moveFocus(c->handle);
    if (!find(c->handle))
        return true;
    if (c->kind == Win32ControlKind::AutoRadio) {
        // The checks are settled before BN_CLICKED goes out, so a procedure that calls
        // IsDlgButtonChecked in its handler sees the new choice. Clearing the rest of the group
        // keeps a single radio checked.
        for (const std::shared_ptr<Window> &r : groupOf(c))
            r->check = r == c ? BST_CHECKED : BST_UNCHECKED;
    }
    notifyParent(*c, BN_CLICKED);
    return true;
}

bool selectItems(HWND dialog, int id, const std::vector<std::wstring> &items, std::string *error)
{
    const std::shared_ptr<Window> c = actOn(dialog, id, error);
    if (!c)
        return false;
    if (c->kind != Win32ControlKind::ListBox || !c->enabled || !c->visible)
        return fail(error, "control " + std::to_string(id) + " is no list box that takes a selection");
    // The new selection is prepared on the side, so an unknown entry returns an error with the old
    // selection and the focus untouched.
    std::vector<bool> wanted(c->items.size(), false);
    int caret = -1;
    for (const std::wstring &item : items) {
        // If the list holds the same text more than once, the first entry is taken.
        const auto at = std::find(c->items.begin(), c->items.end(), item);
        if (at == c->items.end())
            return fail(error, "list box " + std::to_string(id) + " has no entry " + detail::toUtf8(item));
        caret = static_cast<int>(at - c->items.begin());
        wanted[caret] = true;
    }
    moveFocus(c->handle);
    if (!find(c->handle))
        return true;
    // Replaces the old selection and does not add to it. The caret lands on the last item named,
    // or on -1 if the request was empty.
    c->selected = wanted;
    c->caret = caret;
    if (c->style & LBS_NOTIFY)
        notifyParent(*c, LBN_SELCHANGE);
    return true;
}

bool closeDialog(HWND dialog, std::string *error)
{
    const std::shared_ptr<Window> d = find(dialog);
    if (!d || !d->dialog)
        return fail(error, "no such dialog is open");
    // This is a request, and the procedure decides. True means the message was delivered, not that
    // the dialog has closed.
    deliver(d, WM_CLOSE, 0, 0);
    return true;
}

// Delivers posted messages and timers on the calling thread, waiting up to the timeout for atLeast
// of them. With atLeast at 0 it does not wait and handles what is already due. The timeout is real
// time, not scaled. longestMs receives the longest single delivery, so the host can see how long a
// procedure held the thread.
int pumpMessages(int atLeast, int timeoutMs, double *longestMs)
{
    if (longestMs)
        *longestMs = 0;
    WindowSystem &s = system();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int delivered = 0;
    for (;;) {
        std::deque<Posted> batch;
        {
            std::unique_lock<std::mutex> lock(s.mutex);
            // The first timer due (WM_TIMER is made when the queue is looked at, as on Windows).
            auto dueTimer = [&s](std::chrono::steady_clock::time_point now) {
                for (WindowSystem::Timer &t : s.timers) {
                    if (t.due <= now)
                        return &t;
                }
                return static_cast<WindowSystem::Timer *>(nullptr);
            };
            auto nextDue = [&s, deadline] {
                auto next = deadline;
                for (const WindowSystem::Timer &t : s.timers)
                    next = std::min(next, t.due);
                return next;
            };
            // The conditions are tested again after each wake-up, since a wait may end without
            // cause or for a new timer that is not yet due. The wait releases the lock, which lets
            // other threads post.
            while (s.queue.empty() && delivered < atLeast && !dueTimer(std::chrono::steady_clock::now())
                   && std::chrono::steady_clock::now() < deadline)
                s.posted.wait_until(lock, nextDue());
            // Taking the whole queue at once lets delivery run without the lock. Messages posted
            // by a procedure meanwhile wait for the next round.
            batch.swap(s.queue);
            const auto now = std::chrono::steady_clock::now();
            // At most one timer message joins each round, behind the posted ones. The next due
            // time counts from now, so a 10 ms timer noticed 35 ms late fires once and missed
            // ticks do not pile up.
            if (WindowSystem::Timer *t = dueTimer(now)) {
                batch.push_back(Posted{t->window, WM_TIMER, t->id, 0});
                // A period scaled to nothing still lets the pump come back.
                t->due = now + std::max<std::chrono::steady_clock::duration>(t->period, std::chrono::milliseconds(1));
            }
        }
        for (const Posted &p : batch) {
            const std::shared_ptr<Window> w = find(p.window);
            // An earlier message in this batch may have destroyed the window. Dropped messages do
            // not count towards atLeast.
            if (!w) {
                Json::Value e;
                e["kind"] = "window";
                e["event"] = "dropped";
                e["message"] = hex(p.message);
                trace(e);
                continue;
            }
            const auto started = std::chrono::steady_clock::now();
            deliver(w, p.message, p.wParam, p.lParam);
            const double held = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            if (longestMs)
                *longestMs = std::max(*longestMs, held);
            ++delivered;
        }
        // With atLeast 1 and one message waiting, the first round delivers it and the second finds
        // nothing and returns 1 without using up the timeout. A steady stream of messages keeps
        // the loop going until the deadline.
        if (batch.empty() || (delivered >= atLeast && std::chrono::steady_clock::now() >= deadline))
            return delivered; // satisfied, or the wait ran out
    }
}

Json::Value readControl(HWND dialog, int id)
{
    const std::shared_ptr<Window> c = child(dialog, id);
    // A missing dialog or control gives a JSON null, which the host can tell from a control with
    // empty text.
    if (!c)
        return Json::Value();
    Json::Value v;
    v["id"] = c->id;
    v["kind"] = kindName(c->kind);
    v["text"] = detail::toUtf8(c->text);
    v["enabled"] = c->enabled;
    v["visible"] = c->visible;
    if (c->kind == Win32ControlKind::AutoRadio)
        v["checked"] = c->check == BST_CHECKED;
    if (c->kind == Win32ControlKind::ListBox) {
        Json::Value items(Json::arrayValue), selected(Json::arrayValue);
        for (std::size_t i = 0; i < c->items.size(); ++i) {
            items.append(detail::toUtf8(c->items[i]));
            if (c->selected[i])
                selected.append(detail::toUtf8(c->items[i]));
        }
        v["items"] = items;
        v["selected"] = selected;
    }
    {
        // The focus belongs to the shared state and needs the lock; the fields read above belong
        // to the window itself.
        WindowSystem &s = system();
        std::lock_guard<std::mutex> lock(s.mutex);
        v["focus"] = s.focus == c->handle;
    }
    return v;
}

Json::Value readDialog(HWND dialog)
{
    const std::shared_ptr<Window> d = find(dialog);
    if (!d || !d->dialog)
        return Json::Value();
    Json::Value v;
    v["template"] = d->templateId;
    v["caption"] = detail::toUtf8(d->text);
    v["iconic"] = d->iconic;
    v["visible"] = d->visible;
    v["smallIcon"] = static_cast<Json::UInt64>(d->smallIcon);
    Json::Value controls(Json::arrayValue);
    for (HWND h : d->children) {
        const std::shared_ptr<Window> c = find(h);
        if (c)
            controls.append(readControl(dialog, c->id));
    }
    v["controls"] = controls;
    return v;
}

void destroyAllWindows()
{
    const std::vector<HWND> all = liveDialogs();
    // Goes from newest to oldest over a snapshot. Each handle is looked up again, because a
    // WM_DESTROY handler may already have destroyed another dialog on the list.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (const std::shared_ptr<Window> w = find(*it))
            destroyWindow(w);
    }
    WindowSystem &s = system();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Cleared after the dialogs are gone, so that messages posted from their WM_DESTROY handlers
    // go too. The main window and the registered dialog tables remain.
    s.queue.clear();
    s.timers.clear();
    s.focus = nullptr;
}

} // namespace win32
