/*
 * Builds one controller for each entry of the KORVANE_CONTROLLERS list and keeps it in a fixed
 * array beside the maker that made it. All creation happens in the constructor, so the role lookup
 * and the slots work on a filled array. Each slot walks that array and calls the maker's matching
 * setter where there is one.
 */
#include "CreateCtrls.h"

#include "ThreadForCreateCtrl.h"
#include "Wiring.h"

using ctrlwiring::Role;

CreateCtrls::CreateCtrls(ThreadForCreateCtrl *hub, QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("CreateCtrls"));
    // The reports are joined before any controller exists, so none is lost.
    wireTable({
        wire(this, &CreateCtrls::signalControllerIsReady, hub, &ThreadForCreateCtrl::slotControllerIsReady,
             Qt::QueuedConnection, "controllers: ready"),
    });
    // Slots fill in list order, while controller() computes its index from the role, so the list
    // and the Role values must run in the same order without gaps.
    size_t i = 0;
#define KORVANE_MAKE_CONTROLLER(Class)                                         \
    {                                                                          \
        Made_c &made = m_made[i++];                                            \
        made.maker = ctrlwiring::makerOf<Role::Class>();                       \
        made.ctrl = made.maker.make();                                         \
        made.ctrl->setObjectName(QStringLiteral(#Class));                      \
        emit signalControllerIsReady(int(Role::Class), made.ctrl);             \
    }
    KORVANE_CONTROLLERS(KORVANE_MAKE_CONTROLLER)
#undef KORVANE_MAKE_CONTROLLER
}

// Newest first: a controller may still be reached from an older one's queued call, never the reverse.
CreateCtrls::~CreateCtrls()
{
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) {
        delete it->ctrl;
        // Cleared at once, so a lookup made while older controllers are being deleted gets null,
        // not a dangling pointer.
        it->ctrl = nullptr;
    }
}

QObject *CreateCtrls::controller(Role role) const
{
    // The role kFirstController gives index 0; the role just before it gives -1 and so null.
    const int i = int(role) - ctrlwiring::kFirstController;
    return i >= 0 && i < ctrlwiring::kControllerCount ? m_made[size_t(i)].ctrl : nullptr;
}

void CreateCtrls::slotSetTable(TablesProcess *ptable)
{
    for (const Made_c &made : m_made)
        if (made.ctrl && made.maker.setTable)
            made.maker.setTable(made.ctrl, ptable);
}

void CreateCtrls::slotSetUserName(QString username)
{
    for (const Made_c &made : m_made)
        if (made.ctrl && made.maker.setUserName)
            made.maker.setUserName(made.ctrl, username);
}

void CreateCtrls::slotSetUserId(qint64 userid)
{
    for (const Made_c &made : m_made)
        if (made.ctrl && made.maker.setUserId)
            made.maker.setUserId(made.ctrl, userid);
}

void CreateCtrls::slotSetUserType(int usertype)
{
    for (const Made_c &made : m_made)
        if (made.ctrl && made.maker.setUserType)
            made.maker.setUserType(made.ctrl, usertype);
}
