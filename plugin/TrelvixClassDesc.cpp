/*
 * Answers the host's questions about the plug-in class and creates its object on request.
 */
#include "TrelvixClassDesc.h"

#include "Trelvix.h"
#include "TrelvixGlobals.h"

int TrelvixClassDesc::IsPublic()
{
    return 1;
}

void *TrelvixClassDesc::Create(BOOL)
{
    // The cast comes first because void * loses the type: the host must receive the address of the
    // GUP part. The object is later freed through DeleteThis.
    return static_cast<GUP *>(new Trelvix);
}

const MCHAR *TrelvixClassDesc::ClassName()
{
    return loadResourceText(6);
}

SClass_ID TrelvixClassDesc::SuperClassID()
{
    return GUP_CLASS_ID;
}

Class_ID TrelvixClassDesc::ClassID()
{
    return kTrelvixClassId;
}

const MCHAR *TrelvixClassDesc::Category()
{
    return loadResourceText(1102);
}

int TrelvixClassDesc::NumActionTables()
{
    return 1;
}

ActionTable *TrelvixClassDesc::GetActionTable(int)
{
    return buildActionTable();
}
