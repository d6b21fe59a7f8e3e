// The submit action: only scenes rendered with Elara or V-Ray go further.

#include "RendererSettings.h"
#include "Trelvix.h"
#include "TrelvixGlobals.h"

namespace {

bool rendererAccepted(const std::wstring &className)
{
    return className == L"Elara_Renderer" || className.compare(0, 5, L"V_Ray") == 0;
}

} // namespace

void Trelvix::openSubmitDialog()
{
    const std::wstring className = fpvText(runMaxScript(L"rendererCurrent=(classof renderers.current) as string"));
    if (!rendererAccepted(className)) {
        MessageBoxW(nullptr, m_messageTable.errRendererSupport.c_str(), L"Error", MB_OK);
        return;
    }
}
