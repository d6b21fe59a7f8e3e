/*
 * Hooks the plug-in into the 3ds Max user interface when the host starts it. Start activates the
 * action table, clears out old menus and then has installMenu build the new one from that table's
 * actions; Stop only deactivates the table. If a manager is missing, Start skips the remaining
 * steps but still asks to be kept loaded.
 */
#include "Trelvix.h"

#include "TrelvixActionCallback.h"
#include "TrelvixGlobals.h"
#include "TextConvert.h"

namespace {

// Menus of earlier plug-in versions and of the last 3ds Max run, removed before ours goes in.
const MCHAR *const kStaleMenus[] = {_M("Korvane(&Q)"), _M("Korvane112"), _M("Korvane")};

} // namespace

Trelvix::Trelvix() = default;

Trelvix::~Trelvix()
{
#if MAX_RELEASE >= 12000
    // A query still running must not outlive the object it reports to: it is abandoned within
    // its next slice of waiting, never after its time-out.
    stopPriceWorker();
#endif
}

DWORD Trelvix::Start()
{
    IActionManager *actions = coreInterface()->GetActionManager();
    if (!actions)
        return GUPRESULT_KEEP;
    // Created once and reused if Start runs again. The action manager gets only a raw pointer, so
    // the callback has to stay alive until Stop deactivates the table.
    if (!m_actionCallback)
        m_actionCallback = std::make_unique<TrelvixActionCallback>(this);
    actions->ActivateActionTable(m_actionCallback.get(), kTrelvixActionTable);

    IMenuManager *menus = coreInterface()->GetMenuManager();
    if (!menus)
        return GUPRESULT_KEEP;
    for (const MCHAR *title : kStaleMenus) {
        if (IMenu *stale = menus->FindMenu(title))
            menus->UnRegisterMenu(stale);
    }
    installMenu(menus);
    menus->UpdateMenuBar();
    return GUPRESULT_KEEP;
}

void Trelvix::installMenu(IMenuManager *menus)
{
    // Each step yields null if the one before it failed, so no menu is created unless there is a
    // bar to hold it.
    IMenuBarContext *context = dynamic_cast<IMenuBarContext *>(menus->GetContext(kMainMenuBar));
    IMenu *bar = context ? context->GetMenu() : nullptr;
    IMenu *menu = bar ? GetIMenu() : nullptr;
    if (!menu)
        return;
#ifdef UNICODE
    menu->SetTitle(m_messageTable.productName.c_str());
#else
    menu->SetTitle(wideToAnsi(m_messageTable.productName).c_str());
#endif
    if (!menus->RegisterMenu(menu, 0))
        return;
    // A missing table or action only leaves its items out; the menu still goes onto the bar.
    if (IActionManager *actions = coreInterface()->GetActionManager()) {
        if (ActionTable *table = actions->FindTable(kTrelvixActionTable)) {
            for (int id : {kActionSubmit, kActionAbout}) {
                ActionItem *action = table->GetAction(id);
                if (!action)
                    continue;
                IMenuItem *item = GetIMenuItem();
                item->SetActionItem(action);
                menu->AddItem(item, -1);
            }
        }
    }
    IMenuItem *entry = GetIMenuItem();
    entry->SetSubMenu(menu);
    const int count = bar->NumItems();
    // Placed ahead of the last four entries: with 12 items the position is 8, with 3 items it is
    // 0.
    bar->AddItem(entry, count < 4 ? 0 : count - 4);
}

void Trelvix::Stop()
{
    if (IActionManager *actions = coreInterface()->GetActionManager())
        actions->DeactivateActionTable(m_actionCallback.get(), kTrelvixActionTable);
}

DWORD_PTR Trelvix::Control(DWORD)
{
    return 0;
}

DWORD Trelvix::Save(ISave *)
{
    return 0;
}

DWORD Trelvix::Load(ILoad *)
{
    return 0;
}

void Trelvix::DeleteThis()
{
    // Matches the new in TrelvixClassDesc::Create; nothing may touch the object after this call.
    delete this;
}
