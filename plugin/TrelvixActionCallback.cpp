/*
 * Turns the id of a chosen menu action into the submit dialog or a message. Builds for releases
 * below 12000 have no dialog, so submitting shows a version notice there.
 */
#include "TrelvixActionCallback.h"

#include "Trelvix.h"
#include "TrelvixGlobals.h"
#include "TrelvixMessageTable.h"

BOOL TrelvixActionCallback::ExecuteAction(int id)
{
    const TrelvixMessageTable &texts = globalMessageTable();
    switch (id) {
    case kActionSubmit:
#if MAX_RELEASE < 12000
        // This 3ds Max is older than the job road supports.
        showMessage(texts.lowVersionText, texts.lowVersionCaption);
#else
        m_trelvix->openSubmitDialog();
#endif
        return TRUE;
    case kActionAbout:
        showMessage(texts.aboutText, texts.aboutCaption);
        return TRUE;
    case kActionNothing:
        return TRUE;
    default:
        // Tells 3ds Max that the id was not handled here.
        return FALSE;
    }
}
