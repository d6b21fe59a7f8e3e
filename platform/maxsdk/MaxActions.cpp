// Action tables, callbacks and the action manager.

#include "MaxSession.h"

#include "Win32Host.h"

#include <algorithm>

using namespace maxsdk;

namespace {

// Id 0 means the description names no text, so nothing is looked up. A missing resource makes
// LoadStringW return 0 and gives an empty string as well. The buffer takes 511 characters and the
// terminator; a longer text is cut there.
std::wstring resourceText(HINSTANCE instance, int id)
{
    if (id == 0)
        return std::wstring();
    wchar_t buffer[512];
    const int n = LoadStringW(instance, static_cast<UINT>(id), buffer, 512);
    return n > 0 ? std::wstring(buffer, static_cast<std::size_t>(n)) : std::wstring();
}

} // namespace

ActionCallback::ActionCallback() = default;
ActionCallback::~ActionCallback()
{
    // A callback that goes away is no longer active anywhere.
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // One callback may be active for several tables, so the whole map is walked. erase returns the
    // next entry, which is why the iterator moves on only in the other branch.
    for (auto it = s.active.begin(); it != s.active.end();) {
        if (it->second == this)
            it = s.active.erase(it);
        else
            ++it;
    }
}

// The item keeps a plain pointer back to its table. That holds because the table owns its items
// and they go away with it.
ActionItem::ActionItem(ActionTable *table, const ActionDescription &description)
    : m_table(table)
    , m_description(description)
{
}

// The text is loaded from the table's module on each call; nothing is cached.
std::wstring ActionItem::ButtonText() const
{
    return resourceText(m_table->Instance(), m_description.mShortNameResourceID);
}

std::wstring ActionItem::DescriptionText() const
{
    return resourceText(m_table->Instance(), m_description.mDescriptionResourceID);
}

// The accelerator handle is ignored. The name is copied, so the caller's string may go away
// afterwards.
ActionTable::ActionTable(ActionTableId id, ActionContextId contextId, WStr &name, HACCEL, int numIds,
                         ActionDescription *operations, HINSTANCE instance)
    : m_id(id)
    , m_contextId(contextId)
    , m_name(name.str())
    , m_instance(instance)
{
    build(numIds, operations);
}

// The ANSI name is converted here, so the table holds a wide name whichever constructor made it.
ActionTable::ActionTable(ActionTableId id, ActionContextId contextId, CStr &name, HACCEL, int numIds,
                         ActionDescription *operations, HINSTANCE instance)
    : m_id(id)
    , m_contextId(contextId)
    , m_name(fromAnsi(name.data()))
    , m_instance(instance)
{
    build(numIds, operations);
}

ActionTable::~ActionTable()
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Takes the table off the session's list so that FindTable cannot return a pointer to a
    // destroyed table. For a table that was never registered this changes nothing.
    s.tables.erase(std::remove(s.tables.begin(), s.tables.end(), this), s.tables.end());
}

// Each description is copied into its item, so the caller's array need not outlive the call. Items
// keep the array's order, which GetActionByIndex relies on. A null array or a count of 0 or less
// gives an empty table.
void ActionTable::build(int numIds, ActionDescription *operations)
{
    for (int i = 0; operations && i < numIds; ++i)
        m_items.push_back(std::make_unique<ActionItem>(this, operations[i]));
}

// With duplicate command ids the first item wins. The returned pointer belongs to the table.
ActionItem *ActionTable::GetAction(int cmdId)
{
    for (const auto &item : m_items) {
        if (item->GetId() == cmdId)
            return item.get();
    }
    return nullptr;
}

ActionItem *ActionTable::GetActionByIndex(int index) const
{
    return index >= 0 && index < Count() ? m_items[static_cast<std::size_t>(index)].get() : nullptr;
}

// The first registration of a context keeps its name; a second one for the same id returns FALSE
// and changes nothing.
BOOL IActionManager::RegisterActionContext(ActionContextId contextId, const wchar_t *name)
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.contexts.count(contextId))
        return FALSE; // already registered
    s.contexts[contextId] = name ? name : L"";
    return TRUE;
}

BOOL IActionManager::RegisterActionContext(ActionContextId contextId, const char *name)
{
    return RegisterActionContext(contextId, fromAnsi(name).c_str());
}

void IActionManager::RegisterActionTable(ActionTable *table)
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Duplicates are judged by pointer, not by id. Two tables sharing an id can both be listed,
    // and FindTable then returns the one registered first.
    if (table && std::find(s.tables.begin(), s.tables.end(), table) == s.tables.end())
        s.tables.push_back(table);
}

BOOL IActionManager::ActivateActionTable(ActionCallback *callback, ActionTableId id)
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // The table must be registered before it can be activated. FindTable locks the same mutex
    // again, which works only because the mutex is recursive.
    if (!callback || !FindTable(id))
        return FALSE;
    // Activating an id that already has a callback replaces that callback.
    s.active[id] = callback;
    return TRUE;
}

BOOL IActionManager::DeactivateActionTable(ActionCallback *callback, ActionTableId id)
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const auto it = s.active.find(id);
    // Only the callback that is active now can end the activation. If A was replaced by B, A's
    // call returns FALSE and B stays.
    if (it == s.active.end() || it->second != callback)
        return FALSE;
    s.active.erase(it);
    return TRUE;
}

ActionTable *IActionManager::FindTable(ActionTableId id)
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    for (ActionTable *table : s.tables) {
        if (table->GetId() == id)
            return table;
    }
    return nullptr;
}

ActionCallback *IActionManager::ActiveCallback(ActionTableId id) const
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const auto it = s.active.find(id);
    return it == s.active.end() ? nullptr : it->second;
}

bool IActionManager::HasContext(ActionContextId contextId) const
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.contexts.count(contextId) != 0;
}

namespace maxsdk {

bool executeAction(ActionTableId table, int actionId, BOOL *result)
{
    // ActiveCallback gives up its lock on return, so the action itself runs without a lock taken
    // here. The return value tells whether a callback was found; what the action answered goes to
    // *result, which stays untouched when there is none.
    ActionCallback *callback = session().actionManager.ActiveCallback(table);
    if (!callback)
        return false;
    const BOOL r = callback->ExecuteAction(actionId);
    if (result)
        *result = r;
    return true;
}

} // namespace maxsdk
