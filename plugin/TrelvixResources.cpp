// The dialog templates, as the resource file holds them (English texts; other languages replace
// them when the dialog fills).

#include "TrelvixResources.h"

namespace {

// Holds WS_VISIBLE alone; WS_CHILD is not part of it. The statics and the framed group boxes use
// it, since the user cannot tab to them. The two group boxes with id -1 leave it out, so their
// templates do not ask to be shown.
constexpr DWORD kChild = WS_VISIBLE;
// Tab walks a dialog in template order, not by position, so moving rows of kSubmitControls changes
// the keyboard path though nothing moves on screen. The speed radios show the difference: 1013,
// 1014, 1015 in the template sit at x 395, 350 and 298, right to left.
constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
// Shared by both camera lists. LBS_SORT means an added string's index depends on its text, not on
// when it was added. LBS_MULTIPLESEL means the selection is a set of items, so code reading it
// must expect none or several. LBS_NOINTEGRALHEIGHT keeps the heights of 61 and 62 from being cut
// to whole rows.
constexpr DWORD kList = kTab | WS_VSCROLL | WS_BORDER | LBS_SORT | LBS_MULTIPLESEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
using K = Win32ControlKind;

// Template order; WS_GROUP starts a group, so the radio groups are {1002, 1003}, {1013-1015}
// and {1061, 1062}.
const Win32ControlTemplate kSubmitControls[] = {
    {14, K::PushButton, L"Sumbit task", 400, 199, 50, 14, kTab, 0},
    {110, K::GroupBox, L"Task setting", 5, 11, 212, 113, kChild | BS_GROUPBOX, 0},
    {15, K::Edit, L"", 67, 23, 144, 14, kTab | WS_BORDER | ES_AUTOHSCROLL, 0},
    {1045, K::GroupBox, L"External file", 5, 129, 212, 57, kChild | BS_GROUPBOX, 0},
    {1048, K::Static, L"Task name：", 17, 25, 41, 8, kChild, 0},
    {1046, K::GroupBox, L"Render parameters", 227, 129, 227, 58, kChild | BS_GROUPBOX, 0},
    {18, K::Edit, L"", 242, 141, 211, 44, kTab | ES_MULTILINE | ES_READONLY | WS_VSCROLL, 0},
    {26, K::PushButton, L"Re-analysis", 346, 199, 50, 14, kTab, 0},
    {20, K::ListBox, L"", 17, 56, 80, 61, kList, WS_EX_STATICEDGE},
    {1038, K::Static, L"Optional camera：", 17, 43, 76, 8, kChild, 0},
    {1049, K::Static, L"Rendering camera：", 125, 44, 83, 8, kChild, 0},
    {22, K::PushButton, L">>", 103, 61, 18, 18, kTab, 0},
    {23, K::PushButton, L"<<", 103, 85, 18, 20, kTab, 0},
    {31, K::Static, L"Photon map:0/0", 19, 144, 75, 8, kChild, 0},
    {33, K::Static, L"0/0", 19, 159, 77, 8, kChild, 0},
    {35, K::Static, L"Optical domain net file：0/0", 102, 144, 98, 19, kChild, 0},
    {37, K::Static, L"Agent file：0/0", 102, 160, 102, 8, kChild, 0},
    {39, K::Static, L"0/0", 19, 172, 75, 8, kChild, 0},
    {1040, K::Static, L"Render mode：", 232, 45, 48, 8, kChild, 0},
    {1002, K::AutoRadio, L"Direct rendering", 283, 45, 81, 10, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 0},
    {1003, K::AutoRadio, L"Use local photon", 366, 45, 73, 10, kTab | BS_AUTORADIOBUTTON, 0},
    {1033, K::Static, L"Rendering speed set：", 232, 61, 60, 8, kChild | WS_GROUP, 0},
    {1013, K::AutoRadio, L"Rapid", 395, 60, 39, 10, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 0},
    {1014, K::AutoRadio, L"fast", 350, 60, 34, 10, kTab | BS_AUTORADIOBUTTON, 0},
    {1015, K::AutoRadio, L"Economy", 298, 60, 44, 10, kTab | BS_AUTORADIOBUTTON, 0},
    {1050, K::Static, L"Priority frame render：", 233, 77, 59, 8, kChild | WS_GROUP, 0},
    {1024, K::Edit, L"", 293, 73, 40, 14, kTab | WS_BORDER | ES_AUTOHSCROLL, 0},
    {1026, K::Edit, L"", 343, 73, 40, 14, kTab | WS_BORDER | ES_AUTOHSCROLL, 0},
    {1051, K::Edit, L"", 397, 73, 40, 14, kTab | WS_BORDER | ES_AUTOHSCROLL, 0},
    {43, K::Static, L"Total price of parameters：", 234, 24, 216, 16, kChild, 0},
    {1061, K::AutoRadio, L"Render the rest after completion", 235, 104, 203, 19, kTab | WS_GROUP | BS_AUTORADIOBUTTON | BS_MULTILINE, 0},
    {1062, K::AutoRadio, L"Suspend after completion", 235, 93, 142, 10, kTab | BS_AUTORADIOBUTTON, 0},
    {-1, K::GroupBox, L"", 233, 85, 203, 36, WS_GROUP | BS_GROUPBOX, 0},
    {21, K::ListBox, L"", 125, 56, 84, 62, kList, WS_EX_STATICEDGE},
    {44, K::Static, L"version number：4.5.3.17", 17, 202, 137, 10, kChild | SS_LEFTNOWORDWRAP, 0},
    {1039, K::GroupBox, L"Render Setting", 227, 11, 225, 114, kChild | BS_GROUPBOX, 0},
    {-1, K::GroupBox, L"", 296, 54, 141, 19, BS_GROUPBOX, 0},
};

// The static starts at x 0 and is 236 wide, the same as its dialog, so SS_CENTER centres the text
// in the whole window.
const Win32ControlTemplate kAnalysingControls[] = {
    {1052, K::Static, L"Analysing...", 0, 30, 236, 8, kChild | SS_CENTER, 0},
};

// Each row ends with its control array and a count taken by sizeof, so a control added above is
// counted without a change here. This works only while the arrays themselves are in view; on a
// pointer the division would give a wrong count. The analysing window has no WS_SYSMENU, hence no
// close box in its caption.
const Win32DialogTemplate kDialogs[] = {
    {kSubmitDialogId, L"Korvane", L"MS Sans Serif", 8, 463, 231, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE,
     kSubmitControls, sizeof(kSubmitControls) / sizeof(kSubmitControls[0])},
    {kAnalysingDialogId, L"Analytical hints", L"MS Shell Dlg", 8, 236, 74, WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_CENTER | DS_MODALFRAME,
     kAnalysingControls, sizeof(kAnalysingControls) / sizeof(kAnalysingControls[0])},
};

// Holds pointers to the arrays above, which have static storage and so outlive every user of the
// table.
const Win32DialogTable kTable = {kDialogs, sizeof(kDialogs) / sizeof(kDialogs[0])};

} // namespace

const Win32DialogTable &trelvixDialogTable()
{
    return kTable;
}
