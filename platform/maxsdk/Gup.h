#pragma once
// Class descriptors and global utility plug-ins.

#include "MaxTypes.h"

class ActionTable;
class Interface;
Interface *GetCOREInterface();

class ClassDesc
{
public:
    virtual ~ClassDesc() = default;
    virtual int IsPublic() = 0;
    virtual void *Create(BOOL loading = FALSE) = 0;
    virtual const MCHAR *ClassName() = 0;
    virtual SClass_ID SuperClassID() = 0;
    virtual Class_ID ClassID() = 0;
    virtual const MCHAR *Category() = 0;
    virtual int NumActionTables() { return 0; }
    virtual ActionTable *GetActionTable(int) { return nullptr; }
};

// A global utility plug-in: started once 3ds Max is up, stopped when it ends.
class GUP
{
public:
    virtual ~GUP() = default;
    virtual DWORD Start() = 0;
    virtual void Stop() = 0;
    virtual DWORD_PTR Control(DWORD parameter) { (void)parameter; return 0; }
    virtual DWORD Save(ISave *) { return 0; }
    virtual DWORD Load(ILoad *) { return 0; }
    virtual void DeleteThis() = 0;
    // The host's interface, as the plug-in object reaches it.
    Interface *Max() { return GetCOREInterface(); }
};

// GUPRESULT of Start: keep the plug-in loaded.
#define GUPRESULT_KEEP 0x00
#define GUPRESULT_NOKEEP 0x01
