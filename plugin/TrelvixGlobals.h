#pragma once
// What exists from the moment the plug-in file is loaded, built in a fixed order by one
// initialiser (TrelvixGlobals.cpp); each object lives in a function-local static.

#include "MaxSdk.h"

#include <json/value.h>

class TrelvixMessageTable;

constexpr ActionTableId kTrelvixActionTable = 0x79D743FE;
constexpr ActionContextId kTrelvixActionContext = 0x79D743FE;
constexpr int kActionSubmit = 103;
constexpr int kActionAbout = 104;
constexpr int kActionNothing = 109;
const Class_ID kTrelvixClassId(0x72487117, 0x0C547C4E);

// The job document and the two working documents of the scene commit (null at load).
Json::Value &jobDocument();
Json::Value &commitObject();
Json::Value &externalFileItem();

// The message table of the language 3ds Max started with.
TrelvixMessageTable &globalMessageTable();
// The two action descriptions (submit, about), their texts' resource ids set at load.
ActionDescription *actionDescriptions();
ClassDesc *trelvixClassDesc();
// The core interface, asked for once at load.
Interface *coreInterface();

// The module handle DllMain was given (null before).
HINSTANCE &moduleInstance();

// A string resource of this module in one static buffer of 512 characters, overwritten by
// every call; null when the module handle is not set or the resource is missing or empty.
const MCHAR *loadResourceText(int id);

// The action table that 3ds Max asks for once; null without an action manager.
ActionTable *buildActionTable();

// The language-neutral English message box the plug-in's boxes all are.
int showMessage(const std::wstring &text, const std::wstring &caption, UINT type = MB_OK);

// Builds every global above in order; the initialiser calls it, calling it again does nothing.
void initTrelvixGlobals();
