/*
 * Declares the descriptor through which 3ds Max learns the plug-in's ids, names and action table,
 * and creates its instances.
 */
#pragma once

#include "MaxSdk.h"

class TrelvixClassDesc : public ClassDesc
{
public:
    int IsPublic() override;
    void *Create(BOOL loading = FALSE) override;
    const MCHAR *ClassName() override;
    SClass_ID SuperClassID() override;
    Class_ID ClassID() override;
    const MCHAR *Category() override;
    int NumActionTables() override;
    ActionTable *GetActionTable(int index) override;
};
