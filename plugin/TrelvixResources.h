#pragma once
// The plug-in's dialog resources (the submit dialog and the analysing window) and the ids of the
// submit dialog's controls.

#include "Win32Host.h"

constexpr UINT kSubmitDialogId = 13;
constexpr UINT kAnalysingDialogId = 108;

enum SubmitControl : int {
    kSubmitButton = 14,
    kTaskNameEdit = 15,
    kSummaryEdit = 18,
    kOptionalCameraList = 20,
    kRenderingCameraList = 21,
    kMoveRightButton = 22,
    kMoveLeftButton = 23,
    kReanalyseButton = 26,
    kMapCountStatic = 31,
    kPhotonCountStatic = 33,
    kIesCountStatic = 35,
    kProxyCountStatic = 37,
    kOtherCountStatic = 39,
    kPriceStatic = 43,
    kVersionStatic = 44,
    kDirectRadio = 1002,
    kLocalPhotonRadio = 1003,
    kRapidRadio = 1013,
    kFastRadio = 1014,
    kEconomyRadio = 1015,
    kFrameEdit1 = 1024,
    kFrameEdit2 = 1026,
    kFrameEdit3 = 1051,
    kAnalysingStatic = 1052,
    kContinueRadio = 1061,
    kSuspendRadio = 1062,
};

// A finished price text for the submit dialog (wParam: its query's generation).
constexpr UINT kPriceTextMessage = WM_APP + 43;
// The submit dialog's timers: the client's time to come up, the render set-up's time to open.
constexpr UINT_PTR kClientStartTimer = 1;
constexpr UINT_PTR kPhotonAskTimer = 2;
constexpr UINT kClientStartMs = 4000;
constexpr UINT kPhotonAskMs = 2000;

// Both templates, in the module's resource table.
const Win32DialogTable &trelvixDialogTable();
