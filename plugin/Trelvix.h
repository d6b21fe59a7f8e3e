#pragma once
// The global utility plug-in object: its menu and actions, and (from 3ds Max 2010 on) the
// submit dialog's state.

#include "MaxSdk.h"
#include "TrelvixMessageTable.h"

#include <memory>

class TrelvixActionCallback;

class Trelvix : public GUP
{
public:
    Trelvix();
    ~Trelvix() override;

    DWORD Start() override;
    void Stop() override;
    DWORD_PTR Control(DWORD parameter) override;
    DWORD Save(ISave *save) override;
    DWORD Load(ILoad *load) override;
    void DeleteThis() override;

    const TrelvixMessageTable &messageTable() const { return m_messageTable; }
    TrelvixActionCallback *actionCallback() const { return m_actionCallback.get(); }

#if MAX_RELEASE >= 12000
    void openSubmitDialog();

    // Renderer settings as last read (1, 1, -1, -1, 0 before any read).
    void readGiSettings();
    void applyRenderModeChoice();
    void initJobDefaults();

    int renderModeChoice = 3; // 0 direct rendering, 1 local photon files, 3 not yet filled
    int localPhotonStateCopy = 0;
    unsigned char giOn = 1;
    unsigned char causticsOn = 1;
    int giPrimaryType = -1;
    int giSecondaryType = -1;
    unsigned char localPhotonReady = 0;
    HWND dialogWindow = nullptr;
#endif

private:
    void installMenu(IMenuManager *menus);

    TrelvixMessageTable m_messageTable;
    std::unique_ptr<TrelvixActionCallback> m_actionCallback;
};
