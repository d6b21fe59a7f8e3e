/*
 * Keeps the plug-in's shared objects in function-local statics and hands them out by reference or
 * pointer, so callers work on one instance of each. A static object at the end runs
 * initTrelvixGlobals while the module loads, which builds them in a fixed sequence.
 * loadResourceText and buildActionTable depend on the module handle, which starts out null and has
 * to be set first.
 */
#include "TrelvixGlobals.h"

#include "TrelvixClassDesc.h"
#include "TrelvixMessageTable.h"

Json::Value &jobDocument()
{
    static Json::Value value;
    return value;
}

Json::Value &commitObject()
{
    static Json::Value value;
    return value;
}

Json::Value &externalFileItem()
{
    static Json::Value value;
    return value;
}

TrelvixMessageTable &globalMessageTable()
{
    static TrelvixMessageTable table;
    return table;
}

ActionDescription *actionDescriptions()
{
    // Index 0 is submit and index 1 is about; initTrelvixGlobals relies on that order. The two
    // zeros in each row are the description and short-name ids it fills in.
    static ActionDescription descriptions[2] = {
        {kActionSubmit, 0, 0, 7},
        {kActionAbout, 0, 0, 7},
    };
    return descriptions;
}

ClassDesc *trelvixClassDesc()
{
    static TrelvixClassDesc descriptor;
    return &descriptor;
}

Interface *coreInterface()
{
    static Interface *core = GetCOREInterface();
    return core;
}

HINSTANCE &moduleInstance()
{
    static HINSTANCE instance = nullptr;
    return instance;
}

const MCHAR *loadResourceText(int id)
{
    static MCHAR buffer[512];
    if (!moduleInstance())
        return nullptr;
    if (LoadString(moduleInstance(), static_cast<UINT>(id), buffer, 512) <= 0)
        return nullptr;
    return buffer;
}

ActionTable *buildActionTable()
{
    IActionManager *manager = coreInterface()->GetActionManager();
    if (!manager)
        return nullptr;
    const MCHAR *nameText = loadResourceText(7);
    // MSTR takes its own copy, so a later loadResourceText call that overwrites the static buffer
    // does not change the name.
    MSTR name(nameText);
    ActionTable *table = new ActionTable(kTrelvixActionTable, kTrelvixActionContext, name, nullptr, 2,
                                         actionDescriptions(), moduleInstance());
    manager->RegisterActionContext(kTrelvixActionContext, name.data());
    return table;
}

int showMessage(const std::wstring &text, const std::wstring &caption, UINT type)
{
    return MessageBoxExW(nullptr, text.c_str(), caption.c_str(), type, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
}

void initTrelvixGlobals()
{
    jobDocument();
    commitObject();
    externalFileItem();
    // The table's constructor has read the language by now, so its resource ids are ready to copy.
    // The copy happens here only: a later loadLanguage leaves the descriptions as they are.
    TrelvixMessageTable &table = globalMessageTable();
    ActionDescription *descriptions = actionDescriptions();
    descriptions[0].mDescriptionResourceID = descriptions[0].mShortNameResourceID = table.submitResourceId;
    descriptions[1].mDescriptionResourceID = descriptions[1].mShortNameResourceID = table.aboutResourceId;
    trelvixClassDesc();
    coreInterface();
}

namespace {
// Load time: the host has seeded the registry and the scene before it loads the file.
struct LoadTimeInit
{
    LoadTimeInit() { initTrelvixGlobals(); }
} g_loadTimeInit;
} // namespace
