#pragma once
// Action tables, their callbacks and the action manager.

#include "MaxTypes.h"

#include <memory>
#include <vector>

class ActionTable;

class ActionCallback
{
public:
    ActionCallback();
    virtual ~ActionCallback();
    virtual BOOL ExecuteAction(int id) = 0;
};

struct ActionDescription
{
    int mCmdID;
    int mDescriptionResourceID;
    int mShortNameResourceID;
    int mCategoryResourceID;
};

// One action of a table; its texts are the string resources that its description names.
class ActionItem
{
public:
    ActionItem(ActionTable *table, const ActionDescription &description);
    int GetId() const { return m_description.mCmdID; }
    ActionTable *GetTable() const { return m_table; }
    // The short name (the menu text), from the table's module; empty when the resource is missing.
    std::wstring ButtonText() const;
    std::wstring DescriptionText() const;

private:
    ActionTable *m_table;
    ActionDescription m_description;
};

class ActionTable
{
public:
    ActionTable(ActionTableId id, ActionContextId contextId, WStr &name, HACCEL defaults, int numIds,
                ActionDescription *operations, HINSTANCE instance);
    ActionTable(ActionTableId id, ActionContextId contextId, CStr &name, HACCEL defaults, int numIds,
                ActionDescription *operations, HINSTANCE instance);
    virtual ~ActionTable();
    // An ordinary member function up to 3ds Max 2011, a virtual one from 2012 (same symbol).
#if MAX_RELEASE >= 14000
    virtual ActionItem *GetAction(int cmdId);
#else
    ActionItem *GetAction(int cmdId);
#endif

    ActionTableId GetId() const { return m_id; }
    ActionContextId GetContextId() const { return m_contextId; }
    const std::wstring &Name() const { return m_name; }
    HINSTANCE Instance() const { return m_instance; }
    int Count() const { return static_cast<int>(m_items.size()); }
    ActionItem *GetActionByIndex(int index) const;

private:
    void build(int numIds, ActionDescription *operations);

    ActionTableId m_id;
    ActionContextId m_contextId;
    std::wstring m_name;
    HINSTANCE m_instance;
    std::vector<std::unique_ptr<ActionItem>> m_items;
};

class IActionManager
{
public:
    BOOL RegisterActionContext(ActionContextId contextId, const wchar_t *name);
    BOOL RegisterActionContext(ActionContextId contextId, const char *name);
    BOOL ActivateActionTable(ActionCallback *callback, ActionTableId id);
    BOOL DeactivateActionTable(ActionCallback *callback, ActionTableId id);
    ActionTable *FindTable(ActionTableId id);

    // What 3ds Max does with a table a plug-in gives it (not for plug-ins).
    void RegisterActionTable(ActionTable *table);
    // The callback activated for a table, or null.
    ActionCallback *ActiveCallback(ActionTableId id) const;
    bool HasContext(ActionContextId contextId) const;
};
