#pragma once
// Menus: the menu manager, menus and their items, the main menu bar.

#include "MaxTypes.h"

#include <vector>

class ActionItem;
class IMenu;

class IMenuItem
{
public:
    void SetActionItem(ActionItem *item) { m_action = item; }
    void SetSubMenu(IMenu *menu) { m_subMenu = menu; }
    void SetTitle(const wchar_t *title);
    ActionItem *GetActionItem() const { return m_action; }
    IMenu *GetSubMenu() const { return m_subMenu; }
    // What the item shows: its submenu's title, its action's name, or its own title.
    std::wstring Text() const;

private:
    ActionItem *m_action = nullptr;
    IMenu *m_subMenu = nullptr;
    std::wstring m_title;
};

// Menus and items live as long as the 3ds Max session (the scene host) that made them.
class IMenu
{
public:
    void SetTitle(const wchar_t *title);
    void SetTitle(const char *title);
    const std::wstring &GetTitle() const { return m_title; }
    // position -1 appends; a position past the end appends too.
    void AddItem(IMenuItem *item, int position = -1);
    void RemoveItem(int position);
    int NumItems() const { return static_cast<int>(m_items.size()); }
    IMenuItem *GetItem(int position) const;

private:
    std::wstring m_title;
    std::vector<IMenuItem *> m_items;
};

class IMenuContext
{
public:
    virtual ~IMenuContext();
};

class IMenuBarContext : public IMenuContext
{
public:
    IMenu *GetMenu() const { return m_menu; }
    void SetMenu(IMenu *menu) { m_menu = menu; }

private:
    IMenu *m_menu = nullptr;
};

typedef DWORD MenuContextId;
constexpr MenuContextId kMainMenuBar = 1;

class IMenuManager
{
public:
    IMenu *FindMenu(const wchar_t *title);
    IMenu *FindMenu(const char *title);
    // Also takes the menu out of every menu that shows it.
    BOOL UnRegisterMenu(IMenu *menu);
    bool RegisterMenu(IMenu *menu, DWORD flags = 0);
    // Id 1: the main menu bar (an IMenuBarContext); null when there is none.
    IMenuContext *GetContext(MenuContextId id);
    BOOL UpdateMenuBar();

    int UpdateCount() const { return m_updates; }
    const std::vector<IMenu *> &Registered() const { return m_registered; }

private:
    std::vector<IMenu *> m_registered;
    int m_updates = 0;
};

// New empty objects.
IMenu *GetIMenu();
IMenuItem *GetIMenuItem();
