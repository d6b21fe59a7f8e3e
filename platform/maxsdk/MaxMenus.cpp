// Menus, menu items and the menu manager.

#include "MaxSession.h"

#include "Actions.h"
#include "Win32Host.h"

#include <algorithm>

using namespace maxsdk;

namespace {

// Walks from the end because RemoveItem shifts the later items down: removing item 2 of 4 moves
// item 3 to place 2, and item 3 has already been checked. Only direct items are looked at, not
// those of nested menus.
void dropItemsShowing(IMenu *container, IMenu *menu)
{
    for (int i = container->NumItems() - 1; i >= 0; --i) {
        if (container->GetItem(i)->GetSubMenu() == menu)
            container->RemoveItem(i);
    }
}

} // namespace

IMenuContext::~IMenuContext() = default;

void IMenuItem::SetTitle(const wchar_t *title)
{
    m_title = title ? title : L"";
}

// A submenu's title comes before the action's text, and both come before the item's own title. The
// text is read at each call, so renaming the submenu shows here at once.
std::wstring IMenuItem::Text() const
{
    if (m_subMenu)
        return m_subMenu->GetTitle();
    if (m_action)
        return m_action->ButtonText();
    return m_title;
}

void IMenu::SetTitle(const wchar_t *title)
{
    m_title = title ? title : L"";
}

void IMenu::SetTitle(const char *title)
{
    m_title = fromAnsi(title);
}

// The menu stores only the pointer. With 3 items, position 1 inserts before the present item 1,
// while -1, 3 or anything above appends.
void IMenu::AddItem(IMenuItem *item, int position)
{
    if (!item)
        return;
    if (position < 0 || position >= NumItems())
        m_items.push_back(item);
    else
        m_items.insert(m_items.begin() + position, item);
}

void IMenu::RemoveItem(int position)
{
    if (position >= 0 && position < NumItems())
        m_items.erase(m_items.begin() + position);
}

IMenuItem *IMenu::GetItem(int position) const
{
    return position >= 0 && position < NumItems() ? m_items[static_cast<std::size_t>(position)] : nullptr;
}

// Searches registered menus only, so one fresh from GetIMenu is not found. The comparison is
// exact, including case, and the first registered match wins; a null title looks for an empty one.
IMenu *IMenuManager::FindMenu(const wchar_t *title)
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const std::wstring wanted = title ? title : L"";
    for (IMenu *menu : m_registered) {
        if (menu->GetTitle() == wanted)
            return menu;
    }
    return nullptr;
}

IMenu *IMenuManager::FindMenu(const char *title)
{
    return FindMenu(fromAnsi(title).c_str());
}

BOOL IMenuManager::UnRegisterMenu(IMenu *menu)
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const auto it = std::find(m_registered.begin(), m_registered.end(), menu);
    if (it == m_registered.end())
        return FALSE;
    // The menu leaves the list before the others are searched. It is not destroyed here, only
    // unlisted and no longer shown.
    m_registered.erase(it);
    for (IMenu *other : m_registered)
        dropItemsShowing(other, menu);
    // The bar's menu need not be a registered one, so the loop above may not have reached it.
    if (IMenu *bar = s.menuBar.GetMenu())
        dropItemsShowing(bar, menu);
    return TRUE;
}

// The second argument is ignored. A null menu or one already listed returns false, so a menu
// stands in the list once.
bool IMenuManager::RegisterMenu(IMenu *menu, DWORD)
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!menu || std::find(m_registered.begin(), m_registered.end(), menu) != m_registered.end())
        return false;
    m_registered.push_back(menu);
    return true;
}

IMenuContext *IMenuManager::GetContext(MenuContextId id)
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (id != kMainMenuBar || !s.hasMenuBar)
        return nullptr;
    return &s.menuBar;
}

// Changes no menu: it counts the call and traces a snapshot of the bar.
BOOL IMenuManager::UpdateMenuBar()
{
    ++m_updates;
    Json::Value event;
    event["kind"] = "menubar";
    event["menus"] = menuBarSnapshot();
    win32::trace(event);
    return TRUE;
}

// The session owns the new menu and callers get a plain pointer. Growth of the list moves only the
// owning pointers, so the menu's address stays the same.
IMenu *GetIMenu()
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.menus.push_back(std::make_unique<IMenu>());
    return s.menus.back().get();
}

IMenuItem *GetIMenuItem()
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.menuItems.push_back(std::make_unique<IMenuItem>());
    return s.menuItems.back().get();
}
