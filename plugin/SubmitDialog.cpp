// The submit dialog: open, fill, cameras, render mode, speed, priority frames, task name, submit.
//
//   closed --action 103, Elara or V-Ray--> open (reset, created, first fill)
//   open --action 103--> minimised --action 103--> open
//   open --re-analysis or submit, another scene open--> destroyed, opened afresh for that scene
//   open --close button--> closed
//
// A submit, inside one open dialog:
//   idle --submit: checks fail or "No"--> idle (every renderer edit undone)
//        --checks pass, client running--> commit + hand-off --> idle (edits undone)
//        --checks pass, client started--> waiting (4 s timer) --timer--> commit + hand-off --> idle
//   waiting --dialog destroyed--> closed (edits undone, nothing sent)
// Renderer edits of a submit are journalled and put back when it ends: they reach the commit
// copy, never the artist's open scene or his .max file.

#include "RendererSettings.h"
#include "TextConvert.h"
#include "Trelvix.h"
#include "TrelvixGlobals.h"
#include "TrelvixNet.h"
#include "TrelvixResources.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <vector>

namespace {

// Language id for box(): MessageBoxExW takes the captions of its own buttons, such as Yes and No,
// in this language, while the text and caption come from the message table.
constexpr WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr int kFrameEdits[3] = {kFrameEdit1, kFrameEdit2, kFrameEdit3};
constexpr int kFrameSentinels[3] = {-10001, -10002, -10003};
constexpr std::size_t kTaskNameUnits = 40;
// Limit for all rendering camera names together; submit() counts each name with one extra unit.
constexpr std::size_t kCameraNamesUnits = 400;

int box(HWND owner, const std::wstring &text, const std::wstring &caption, UINT type)
{
    return MessageBoxExW(owner, text.c_str(), caption.c_str(), type, kEnglishUs);
}

// Accepts Elara by its exact class name and V-Ray by prefix, so whatever follows "V_Ray" in the
// class name passes. A name shorter than the prefix compares unequal and is refused.
bool rendererAccepted(const std::wstring &className)
{
    return className == L"Elara_Renderer" || className.compare(0, 5, L"V_Ray") == 0;
}

// Turns a control id into the index shared by kFrameEdits, kFrameSentinels and priorityFrames.
// Callers must test for -1 before they index with it.
int frameSlot(int editId)
{
    for (int k = 0; k < 3; ++k) {
        if (kFrameEdits[k] == editId)
            return k;
    }
    return -1;
}

// Leading decimal digits with an optional minus sign; a lone minus sign is 0.
int frameNumber(const std::wstring &text)
{
    // Parsing stops at the first character that is no digit, and a value too large for int is
    // clamped rather than wrapped: "3000000000" gives INT_MAX.
    const long long v = std::wcstoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

std::wstring itemText(HWND dialog, int id)
{
    return dialogItemText(dialog, id).str();
}

void enable(HWND dialog, int id, bool on)
{
    EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

// The first 40 UTF-16 units, never half a character beyond the BMP.
std::wstring cutToUnits(const std::wstring &text, std::size_t units)
{
    std::wstring out;
    std::size_t used = 0;
    for (wchar_t c : text) {
        const std::size_t n = static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
        if (used + n > units)
            break;
        out += c;
        used += n;
    }
    return out;
}

// A script value written back as MAXScript; empty when it cannot be (nothing was read).
std::wstring literalOf(const FPValue &value)
{
    // The text must read back as the same value, because restoreSettings() pastes it behind
    // "property=". Any type not listed gives an empty string, which editSetting() takes as nothing
    // to put back.
    switch (value.type) {
    case TYPE_BOOL: return value.i ? L"true" : L"false";
    case TYPE_INT: return std::to_wstring(value.i);
    case TYPE_FLOAT: {
        wchar_t text[64];
        // Nine significant digits are enough to bring a 32-bit float back to exactly the same
        // value.
        std::swprintf(text, 64, L"%.9g", static_cast<double>(value.f));
        return text;
    }
    case TYPE_STRING: {
        std::wstring out = L"\"";
        for (wchar_t c : fpvText(value)) {
            // Quotes and backslashes are escaped so that a path survives the round trip: C:\a is
            // written as "C:\\a".
            if (c == L'"' || c == L'\\')
                out += L'\\';
            out += c;
        }
        return out + L"\"";
    }
    default: return std::wstring();
    }
}

std::wstring joined(const std::vector<std::wstring> &parts)
{
    std::wstring out;
    for (const std::wstring &p : parts)
        out += p;
    return out;
}

} // namespace

// Acts as a toggle: an open dialog is minimised or restored, otherwise a new one is created and
// filled. The renderer test comes first, so even the toggle is refused while another renderer is
// current.
void Trelvix::openSubmitDialog()
{
    const std::wstring className = fpvText(runMaxScript(L"rendererCurrent=(classof renderers.current) as string"));
    if (!rendererAccepted(className)) {
        MessageBoxW(nullptr, m_messageTable.errRendererSupport.c_str(), L"Error", MB_OK);
        return;
    }
    if (dialogWindow && IsWindow(dialogWindow)) {
        if (IsIconic(dialogWindow))
            ShowWindow(dialogWindow, SW_RESTORE);
        else
            SendMessageW(dialogWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return;
    }
    // Must come before the window is created: WM_INITDIALOG is handled inside CreateDialogParamW,
    // and it should already find the state of a new dialog.
    resetDialogState();
    dialogWindow = CreateDialogParamW(moduleInstance(), MAKEINTRESOURCEW(kSubmitDialogId), coreInterface()->GetMAXHWnd(),
                                      &Trelvix::submitDialogProc, reinterpret_cast<LPARAM>(this));
    if (!dialogWindow)
        return;
    SceneInfo scene;
    scene.readActiveViewCamera();
    priceRequest.render = scene.request.render;
    // fillCameraLists() reads sceneCameras and renderingCameras, so both are filled before it
    // runs. The analysis in initSubmitDialog() then replaces priceRequest.render as a whole, and
    // later camera moves work with the camera set it brings.
    scene.listCameras(priceRequest.render.sceneCameras);
    if (!scene.activeCamera.empty())
        renderingCameras.insert(scene.activeCamera);
    fillCameraLists();
    initSubmitDialog(0);
}

// The object arrives as the last argument of CreateDialogParamW and is kept in the window's user
// data. Messages that Windows sends before WM_INITDIALOG find no object there and get the default
// handling through the 0.
INT_PTR CALLBACK Trelvix::submitDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
    auto *self = reinterpret_cast<Trelvix *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self ? self->handleMessage(window, message, wParam, lParam) : 0;
}

INT_PTR Trelvix::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        prepareDialogWindow(window);
        initJobDefaults();
        return 1;
    case WM_CLOSE:
        // DestroyWindow delivers WM_DESTROY before it returns, so the clean-up below has finished
        // by the time dialogWindow is cleared. The comparison keeps the handle if it already
        // belongs to another window.
        DestroyWindow(window);
        if (dialogWindow == window)
            dialogWindow = nullptr;
        return 1;
    case WM_DESTROY: {
        coreInterface()->UnRegisterDlgWnd(window);
        // A submit waiting for the client goes with its dialog; its edits are put back.
        if (m_waitingForClient) {
            // When the dialog is destroyed in the middle of a running submit, as reanalyseSteps()
            // does for another scene, this flag is false. The edits are then put back by submit()
            // or finishSubmit() itself, not here.
            m_waitingForClient = false;
            m_submitting = false;
            restoreSettings();
        }
        // Price texts (and a query nobody took yet) that never reached this dialog go with it.
        std::lock_guard<std::mutex> lock(m_priceMutex);
        m_pendingPrices.clear();
        m_nextQuery.reset();
        return 1;
    }
    case kPriceTextMessage:
        takePostedPrice(static_cast<unsigned long long>(wParam));
        return 1;
    case WM_TIMER:
        onTimer(static_cast<UINT_PTR>(wParam));
        return 1;
    case WM_COMMAND:
        break;
    default:
        return 0;
    }
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case kSubmitButton:
        if (code == BN_CLICKED)
            submit();
        break;
    case kReanalyseButton:
        if (code == BN_CLICKED)
            reanalyse();
        break;
    case kMoveRightButton:
        if (code == BN_CLICKED)
            moveCameras(kMoveRightButton, kOptionalCameraList);
        break;
    case kMoveLeftButton:
        if (code == BN_CLICKED)
            moveCameras(kMoveLeftButton, kRenderingCameraList);
        break;
    case kOptionalCameraList:
    case kRenderingCameraList:
        enable(window, id == kOptionalCameraList ? kMoveRightButton : kMoveLeftButton,
               SendDlgItemMessageW(window, id, LB_GETCURSEL, 0, 0) >= 0);
        break;
    case kDirectRadio:
    case kLocalPhotonRadio:
        // The request is coded 1 for direct and 2 for local photons, unlike renderModeChoice,
        // where the same modes are 0 and 1.
        if (code == BN_CLICKED)
            checkRenderMode(id == kDirectRadio ? 1 : 2, false);
        break;
    case kRapidRadio:
    case kFastRadio:
    case kEconomyRadio:
        if (code == BN_CLICKED) {
            // The three speed buttons have consecutive ids from 1013, so 1013 gives 1 (rapid),
            // 1014 gives 2 (fast) and 1015 gives 3 (economy). New ids must keep this order, as
            // initSubmitDialog() checks the buttons with the same subtraction.
            speed = id - 1012;
            refreshPrice();
        }
        break;
    case kFrameEdit1:
    case kFrameEdit2:
    case kFrameEdit3:
        onPriorityFrameEdit(code, id);
        break;
    case kTaskNameEdit:
        if (code == EN_SETFOCUS) {
            // While a text field has the focus, the 3ds Max keyboard shortcuts are off; otherwise
            // typed letters would trigger commands in the main window. Each EN_SETFOCUS needs its
            // EN_KILLFOCUS to switch them on again.
            DisableAccelerators();
        } else if (code == EN_KILLFOCUS) {
            // The later steps work from taskName and not from the control, so the typed text has
            // to be taken over when the focus leaves, which happens before a click on another
            // button is reported.
            taskName = itemText(window, kTaskNameEdit);
            EnableAccelerators();
        } else if (code == EN_CHANGE) {
            taskNameEdited = true;
        }
        break;
    default:
        break;
    }
    return 1;
}

void Trelvix::resetDialogState()
{
    dialogWindow = nullptr;
    analysingWindow = nullptr;
    taskNameEdited = false;
    // 3 is neither of the two render modes; the first fill replaces it with 0 or 1.
    renderModeChoice = 3;
    speed = 2;
    std::copy(std::begin(kFrameSentinels), std::end(kFrameSentinels), priorityFrames);
    renderingCameras.clear();
    taskNameWarning.clear();
    taskNameSpacesError.clear();
    taskNameEmptyError.clear();
    photonFileError.clear();
    taskNameCharError.clear();
    priceParams = Json::Value();
}

void Trelvix::setLanguageTexts()
{
    const TrelvixMessageTable &t = m_messageTable;
    // For English the texts already in the dialog are left as they are; other languages overwrite
    // them control by control.
    if (t.languageCode == L"en-us")
        return;
    const struct { int id; const std::wstring *text; } texts[] = {
        {14, &t.dlgSubmitTask}, {1045, &t.dlgExternalFile}, {1048, &t.dlgTaskName}, {1046, &t.dlgRenderParameters},
        {26, &t.dlgReanalysis}, {1038, &t.dlgOptionalCamera}, {1049, &t.dlgRenderingCamera}, {1039, &t.dlgRenderSetting},
        {1040, &t.dlgRenderMode}, {1002, &t.dlgDirectRendering}, {1003, &t.dlgUseLocalPhoton}, {1033, &t.dlgSpeedSetting},
        {1013, &t.dlgSpeedRapid}, {1014, &t.dlgSpeedFast}, {1050, &t.dlgPriorityFrame}, {1061, &t.dlgAfterPriorityA},
        {1062, &t.dlgAfterPriorityB}, {110, &t.dlgTaskSetting}, {43, &t.dlgConnecting}, {44, &t.versionText},
        {1015, &t.dlgSpeedEconomy},
    };
    for (const auto &entry : texts)
        SetDlgItemTextW(dialogWindow, entry.id, entry.text->c_str());
}

// Analyses the scene and writes the result into the dialog, the price request and the job
// document. Mode 0 is the first fill and also chooses the render mode; with mode 1 that choice is
// left to reanalyseSteps(). Cameras, speed and an edited task name are kept in both modes.
void Trelvix::initSubmitDialog(int mode)
{
    if (!dialogWindow)
        return;
    HWND d = dialogWindow;
    setLanguageTexts();
    SendDlgItemMessageW(d, kTaskNameEdit, EM_LIMITTEXT, 100000, 0);
    if (!analysingWindow)
        analysingWindow = CreateDialogParamW(moduleInstance(), MAKEINTRESOURCEW(kAnalysingDialogId), coreInterface()->GetMAXHWnd(), nullptr, 0);
    SetDlgItemTextW(analysingWindow, kAnalysingStatic, m_messageTable.dlgAnalyzing.c_str());
    // reanalyseSteps() compares this with the current scene name to notice that another scene has
    // been opened since.
    sceneNameAtAnalysis = sceneBaseName();

    SceneInfo scene;
    scene.analyse();
    priceRequest.render = scene.request.render;
    priceRequest.frames = scene.request.frames;
    priceRequest.gi = scene.request.gi;
    outputSettingsPath = scene.outputSettingsPath;
    const RenderInfo &r = priceRequest.render;

    // Priority frames are offered just for sequences the analysis marks as having at least three
    // frames. Without them, the two options that say what happens afterwards are switched off and
    // unchecked as well.
    const bool priority = r.frames.atLeastThree != 0;
    for (int id : kFrameEdits)
        enable(d, id, priority);
    if (!priority) {
        for (int id : {kContinueRadio, kSuspendRadio}) {
            enable(d, id, false);
            CheckDlgButton(d, id, BST_UNCHECKED);
        }
    } else {
        followPriorityFrames(d);
    }

    if (!taskNameEdited)
        taskName = sceneNameAtAnalysis;
    SetDlgItemTextW(d, kTaskNameEdit, taskName.c_str());

    // The speed can be chosen for a single frame only. For other sequences the buttons are
    // disabled and unchecked, but the value in speed stays and is shown again if a later analysis
    // finds a single frame.
    const bool single = r.frames.sequenceType == 1;
    for (int id : {kRapidRadio, kFastRadio, kEconomyRadio}) {
        enable(d, id, single);
        CheckDlgButton(d, id, single && id - 1012 == speed ? BST_CHECKED : BST_UNCHECKED);
    }

    SetDlgItemTextW(d, kSummaryEdit, r.summary.c_str());
    const int counts[5] = {kMapCountStatic, kIesCountStatic, kPhotonCountStatic, kProxyCountStatic, kOtherCountStatic};
    for (int i = 0; i < 5; ++i)
        SetDlgItemTextW(d, counts[i], r.fileCountTexts[i].c_str());

    // Kept as a member because checkRenderMode(), reanalyseSteps() and submit() decide by it after
    // this local analysis is gone. State 2, a missing map, also leaves an error text that makes
    // submit() refuse the job.
    localPhotonStateCopy = r.gi.localPhotonState;
    photonFileError = localPhotonStateCopy == 2 ? checkText(m_messageTable.errPhotonFileMissing, L"errPhotonFileMissing") : std::wstring();

    if (mode == 0) {
        // Usable local maps select local photon mode. Every other state falls back to direct
        // rendering, and for state 1 the user is first offered the render set-up.
        if (localPhotonStateCopy == 0) {
            renderModeChoice = 1;
        } else {
            if (localPhotonStateCopy == 1)
                askLocalPhotons();
            renderModeChoice = 0;
        }
    }
    if (renderModeChoice == 0) {
        for (const wchar_t *property : {L"renderers.production.lightcache_autoSave", L"renderers.production.photonMap_autoSave",
                                        L"renderers.production.adv_irradmap_autoSave"})
            editSetting(property, std::wstring());
        runMaxScript(L"renderers.production.lightcache_autoSave=false;renderers.production.photonMap_autoSave=false;"
                     L"renderers.production.adv_irradmap_autoSave=false");
    }

    priceRequest.dialog = d;
    refreshPrice();

    if (analysingWindow)
        DestroyWindow(analysingWindow);
    analysingWindow = nullptr;
    scene.writeJobInfo(jobDocument());
    applyRenderModeChoice();
}

// A GI engine is set to read from a file, but not usably: the user may set it up.
void Trelvix::askLocalPhotons()
{
    const TrelvixMessageTable &t = m_messageTable;
    if (box(dialogWindow, t.photonFromFileHint, t.detectCaption, MB_YESNO) != IDYES)
        return;
    runMaxScript(L"actionMan.executeAction 0 \"60010\"");
    // The render set-up gets its time to open on a timer: 3ds Max goes on meanwhile.
    SetTimer(dialogWindow, kPhotonAskTimer, kPhotonAskMs, nullptr);
}

void Trelvix::onTimer(UINT_PTR id)
{
    // A Windows timer repeats until it is killed. Were it still running, the message box below,
    // which keeps dispatching messages, would let it fire again and stack up further boxes.
    KillTimer(dialogWindow, id);
    if (id == kPhotonAskTimer) {
        const TrelvixMessageTable &t = m_messageTable;
        // Only a "Yes" is a setting that succeeded.
        if (box(dialogWindow, t.photonAskHint, t.captionHint, MB_YESNO) == IDYES)
            box(dialogWindow, t.settingSucceeded, t.captionHint, MB_OK);
    } else if (id == kClientStartTimer && m_waitingForClient) {
        // Cleared before finishSubmit(), which can destroy this dialog if another scene is open.
        // WM_DESTROY would otherwise take the submit as still waiting and undo its edits halfway
        // through.
        m_waitingForClient = false;
        finishSubmit();
    }
}

// Runs a script that changes a setting and, during a submit, first records the value to put back.
// The property is itself run as a script to read it, so it must be an expression that can also
// stand on the left of an assignment.
void Trelvix::editSetting(const std::wstring &property, const std::wstring &statement)
{
    if (m_submitting) {
        const std::wstring old = literalOf(runMaxScript(property));
        // A submit can touch the same property twice, since collectSettings() runs both in
        // submit() and in finishSubmit(). If an auto-save was true, the first pass records true;
        // the second reads false, finds the entry and leaves it alone.
        const bool known = std::any_of(m_edits.begin(), m_edits.end(), [&](const SettingEdit &e) { return e.property == property; });
        // The first value read is the artist's; a setting the renderer lacks has nothing to put back.
        if (!old.empty() && !known)
            m_edits.push_back({property, old});
    }
    if (!statement.empty())
        runMaxScript(statement);
}

// Undoes the journal newest first, then empties it, so a second call does nothing. That is why
// submit(), finishSubmit() and WM_DESTROY can each call it without knowing whether there is
// anything left to undo.
void Trelvix::restoreSettings()
{
    if (m_edits.empty())
        return;
    for (auto it = m_edits.rbegin(); it != m_edits.rend(); ++it)
        runMaxScript(it->property + L"=" + it->oldValue);
    m_edits.clear();
    runMaxScript(L"renderSceneDialog.update()");
}

// Rebuilds both lists and the job's camera array from the two sets, which are the real state; the
// list boxes just show them. The job receives the selected names that also occur in sceneCameras.
void Trelvix::fillCameraLists()
{
    HWND d = dialogWindow;
    SendDlgItemMessageW(d, kRenderingCameraList, LB_RESETCONTENT, 0, 0);
    for (const std::wstring &camera : renderingCameras)
        SendDlgItemMessageW(d, kRenderingCameraList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(camera.c_str()));
    // Refilled lists have no selection, so both move buttons start disabled until a list reports
    // one.
    enable(d, kMoveRightButton, false);
    enable(d, kMoveLeftButton, false);
    SendDlgItemMessageW(d, kOptionalCameraList, LB_RESETCONTENT, 0, 0);
    Json::Value &job = jobDocument();
    job["cameras"] = Json::Value(Json::arrayValue);
    for (const std::wstring &camera : priceRequest.render.sceneCameras) {
        if (isSelectedCamera(camera))
            appendCameraName(job, camera);
        else
            SendDlgItemMessageW(d, kOptionalCameraList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(camera.c_str()));
    }
}

void Trelvix::moveCameras(int buttonId, int listId)
{
    HWND d = dialogWindow;
    int selected[256];
    // One click moves at most 256 cameras, the size of the array. With nothing selected the count
    // is 0, and on failure it is LB_ERR, which is negative; in both cases the loop does not run.
    const LRESULT n = SendDlgItemMessageW(d, listId, LB_GETSELITEMS, 256, reinterpret_cast<LPARAM>(selected));
    // Highest index first: the indices still to come stay valid while the list shrinks.
    for (LRESULT i = n - 1; i >= 0; --i) {
        const WPARAM index = static_cast<WPARAM>(selected[i]);
        const LRESULT length = SendDlgItemMessageW(d, listId, LB_GETTEXTLEN, index, 0);
        if (length < 0)
            continue;
        // LB_GETTEXTLEN does not count the terminating null that LB_GETTEXT writes, hence the
        // extra element.
        std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1, L'\0');
        SendDlgItemMessageW(d, listId, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
        if (buttonId == kMoveRightButton)
            renderingCameras.insert(text.data());
        else
            unselectCamera(text.data());
        // Both lists are rebuilt after each move. With rows 1 and 3 selected, row 3 goes first and
        // row 1 still names the same camera afterwards; in ascending order, row 3 would by then
        // hold a different one.
        fillCameraLists();
        refreshPrice();
    }
}

bool Trelvix::isSelectedCamera(const std::wstring &camera) const
{
    return renderingCameras.count(camera) != 0;
}

void Trelvix::unselectCamera(const std::wstring &camera)
{
    renderingCameras.erase(camera);
}

// The resulting mode depends on the photon state alone: state 0 gives 1, any other state gives 0,
// the same rule as in reanalyseSteps(). The requested mode decides which message appears, and
// quiet suppresses the messages without changing the result.
void Trelvix::checkRenderMode(int requested, bool quiet)
{
    const TrelvixMessageTable &t = m_messageTable;
    const int s = localPhotonStateCopy;
    if (s == 6) {
        if (!quiet)
            box(dialogWindow, t.errUnsupportedRenderer, t.detectCaption, MB_OK);
        SetFocus(dialogWindow);
        renderModeChoice = 0;
    } else if (requested == 2 && s != 0) {
        if (!quiet)
            box(dialogWindow, t.photonWrong, t.detectCaption, MB_OK);
        SetFocus(dialogWindow);
        renderModeChoice = 0;
    } else if (requested == 2) {
        renderModeChoice = 1;
    } else if (s != 0) {
        renderModeChoice = 0;
    } else {
        if (!quiet)
            box(dialogWindow, t.photonCorrect, t.detectCaption, MB_OK);
        SetFocus(dialogWindow);
        renderModeChoice = 1;
    }
    // Needed in every branch, because the clicked radio button may not match the mode that was
    // finally chosen.
    applyRenderModeChoice();
}

// Each keystroke goes through checkFrameField(), which deals with the form of the number.
// Duplicates and the frame range wait until the focus leaves, since a half-typed number such as
// the 1 of 150 could fail them.
void Trelvix::onPriorityFrameEdit(int code, int editId)
{
    switch (code) {
    case EN_SETFOCUS:
        DisableAccelerators();
        break;
    case EN_KILLFOCUS:
        validatePriorityFrame(dialogWindow, editId);
        EnableAccelerators();
        break;
    case EN_CHANGE:
        checkFrameField(editId);
        break;
    default:
        break;
    }
}

void Trelvix::checkFrameField(int editId)
{
    const int k = frameSlot(editId);
    if (k < 0)
        return;
    const std::wstring text = itemText(dialogWindow, editId);
    if (isNotInteger(text)) {
        // Text that is no integer is replaced by the last accepted value: if the field held 12 and
        // "12a" is typed, it shows 12 again. A sentinel means there was no value, so the field
        // becomes empty instead of showing -10001.
        const std::wstring old = priorityFrames[k] == kFrameSentinels[k] ? std::wstring() : std::to_wstring(priorityFrames[k]);
        SetDlgItemTextW(dialogWindow, editId, old.c_str());
        return;
    }
    priorityFrames[k] = text.empty() ? kFrameSentinels[k] : frameNumber(text);
}

void Trelvix::validatePriorityFrame(HWND window, int editId)
{
    const int k = frameSlot(editId);
    if (k < 0)
        return;
    const TrelvixMessageTable &t = m_messageTable;
    const std::wstring text = itemText(window, editId);
    const int v = text.empty() ? 0 : frameNumber(text);
    const int *p = priorityFrames;
    const FrameInfo &f = priceRequest.render.frames;
    // All three values are compared, but the field just left is the one that gets cleared. The
    // values come from priorityFrames, which checkFrameField() has kept up to date while the user
    // typed.
    if (p[0] == p[1] || p[0] == p[2] || p[1] == p[2]) {
        priorityFrames[k] = kFrameSentinels[k];
        box(window, t.errFrameRangeRepeated, t.captionErrorLower, MB_OK);
        SetDlgItemTextW(window, editId, L"");
        SetFocus(window);
    } else if (!text.empty() && f.atLeastThree) {
        bool inside = true;
        if (f.sequenceType == 2 || f.sequenceType == 3) {
            // A step of 0 counts as 1.
            const long long step = std::max(f.step, 1);
            // The frame must lie in the range and on the step grid: with start 0, end 100 and step
            // 10, frame 30 passes and 35 does not. The difference is taken in long long so that
            // distant negative and positive frames cannot overflow.
            inside = v >= f.start && v <= f.end && (static_cast<long long>(v) - f.start) % step == 0;
        } else if (f.sequenceType == 4) {
            inside = false;
            for (const std::wstring &item : f.items) {
                // The search starts at index 1 so that a leading minus counts as a sign. "20-10"
                // gives high 20 and low 10, and "-5--10" gives high -5 and low -10.
                const std::size_t dash = item.find(L'-', 1);
                if (dash != std::wstring::npos) {
                    const int high = frameNumber(item.substr(0, dash)), low = frameNumber(item.substr(dash + 1));
                    inside = inside || (v >= low && v <= high);
                } else {
                    inside = inside || v == frameNumber(item);
                }
            }
        }
        if (!inside) {
            box(window, t.errFrameRangeInvalid, t.captionErrorLower, MB_OK);
            SetDlgItemTextW(window, editId, L"");
            SetFocus(window);
        }
    }
    followPriorityFrames(window);
}

// The two options after the priority frames: off without any, else on with pausing as default.
void Trelvix::followPriorityFrames(HWND window)
{
    const bool allEmpty = std::all_of(std::begin(kFrameEdits), std::end(kFrameEdits), [window](int id) { return itemText(window, id).empty(); });
    if (allEmpty) {
        for (int id : {kContinueRadio, kSuspendRadio}) {
            CheckDlgButton(window, id, BST_UNCHECKED);
            enable(window, id, false);
        }
    } else {
        enable(window, kContinueRadio, true);
        enable(window, kSuspendRadio, true);
        // Pausing is checked only if continuing is not, so a choice the user has already made
        // survives each later edit of a frame.
        if (IsDlgButtonChecked(window, kContinueRadio) != BST_CHECKED)
            CheckDlgButton(window, kSuspendRadio, BST_CHECKED);
    }
}

// Checks the task name and stores it in the job document, leaving a text for each problem that
// submit() collects. The texts are cleared first, because the method runs again with every
// collectSettings() and an old complaint must not block a corrected name.
void Trelvix::applyTaskName()
{
    const TrelvixMessageTable &t = m_messageTable;
    taskNameWarning.clear();
    taskNameSpacesError.clear();
    taskNameEmptyError.clear();
    taskNameCharError.clear();
    const std::size_t n = win32::utf16Units(taskName);
    if (n > kTaskNameUnits) {
        // A name that is too long is shortened with a warning, not refused: 45 units become at
        // most 40, and the field shows the shortened name.
        taskName = cutToUnits(taskName, kTaskNameUnits);
        taskNameWarning = checkText(t.warnTaskNameCut, L"warnTaskNameCut");
        SetDlgItemTextW(dialogWindow, kTaskNameEdit, taskName.c_str());
    }
    if (n == 0) {
        taskNameEmptyError = checkText(t.errTaskNameEmpty, L"errTaskNameEmpty");
    } else if (taskName.find_first_of(L",<>") != std::wstring::npos) {
        taskNameCharError = checkText(t.errTaskNameIllegal, L"errTaskNameIllegal");
        return; // the document keeps its earlier name
    } else if (taskName.find_first_not_of(L' ') == std::wstring::npos) {
        taskNameSpacesError = checkText(t.errTaskNameSpaces, L"errTaskNameSpaces");
    }
    jobDocument()["name"] = wideToUtf8(taskName);
}

// Re-analysis steps 1 and 2; false when another scene was open and the dialog was opened afresh.
bool Trelvix::reanalyseSteps()
{
    if (sceneBaseName() != sceneNameAtAnalysis) {
        HWND old = dialogWindow;
        // Cleared before openSubmitDialog(), which would otherwise treat the old dialog as the
        // open one. If the new scene's renderer is refused, the handle stays null, and callers
        // that compare it with their saved handle still notice the change.
        dialogWindow = nullptr;
        DestroyWindow(old);
        openSubmitDialog();
        return false;
    }
    initSubmitDialog(1);
    const int s = localPhotonStateCopy;
    renderModeChoice = s == 0 ? 1 : 0;
    if (s != 0)
        SetFocus(dialogWindow);
    applyRenderModeChoice();
    return true;
}

void Trelvix::reanalyse()
{
    if (reanalyseSteps())
        refreshPrice();
}

void Trelvix::collectSettings()
{
    if (!reanalyseSteps())
        return;
    // The fill asked for the price in the background: control 43 says "querying" until it comes,
    // and a submit never waits for the price server.
    priceRequest.dialog = dialogWindow;
    priceRequest.priceParams = priceParams;
    applyTaskName();
}

// Checks the job and either hands it on or undoes everything. It refreshes the analysis, applies
// the renderer edits through editSetting(), gathers errors and warnings, asks the user, and then
// calls finishSubmit() at once or after the client has had time to start.
void Trelvix::submit()
{
    HWND d = dialogWindow;
    const TrelvixMessageTable &t = m_messageTable;
    if (m_waitingForClient)
        return; // the last submit is still under way
    enable(d, kSubmitButton, false);
    // Puts back anything left in the journal before new recording starts, so that the values
    // recorded next are the artist's own.
    restoreSettings();
    m_submitting = true;
    collectSettings();
    // A changed handle shows that reanalyseSteps() has opened a fresh dialog. The edits made while
    // that one was filled were journalled too, so they are undone here before leaving.
    if (dialogWindow != d) {
        // another scene is open: its own dialog took over
        m_submitting = false;
        restoreSettings();
        return;
    }

    // Read again because the dialog does not block 3ds Max: the renderer may have been changed
    // since openSubmitDialog() tested it.
    const std::wstring className = fpvText(runMaxScript(L"rendererCurrent=(classof renderers.current) as string"));
    editSetting(L"renderers.production.options_dontRenderImage",
                L"renderers.production.options_dontRenderImage=false;renderSceneDialog.update();");
    const bool vray = className.compare(0, 5, L"V_Ray") == 0;
    if (vray) {
        const std::size_t digit = className.find_first_of(L"0123456789");
        // The first digit in the class name is taken as the major version: "V_Ray_Adv_2_40" gives
        // 2. A name without digits gives 0 and is therefore treated like a version below 3.
        const int major = digit == std::wstring::npos ? 0 : className[digit] - L'0';
        if (major < 3)
            editSetting(L"renderers.current.lightcache_numPasses", L"renderers.current.lightcache_numPasses=64;renderSceneDialog.update();");
    }
    if (vray || className == L"Default_Scanline_Renderer") {
        for (const wchar_t *statement : {L"(RaytraceGlobalSettings()).enable_raytracing=false",
                                         L"(RaytraceGlobalSettings()).enable_self_reflect_refract =false",
                                         L"(RaytraceGlobalSettings()).enable_atmosphere =false",
                                         L"(RaytraceGlobalSettings()).enable_material_id_rendering_support=false",
                                         L"(RaytraceGlobalSettings()).enable_objects_in_raytrace_objects=false",
                                         L"(RaytraceGlobalSettings()).enable_atmosphere_in_raytrace_objects =false",
                                         L"(RaytraceGlobalSettings()).enable_refract_special_effects =false"}) {
            const std::wstring text = statement;
            // The property to journal is the part before the equals sign without trailing blanks,
            // which some of the statements have. "x.y =false" is recorded under "x.y".
            std::wstring property = text.substr(0, text.find(L'='));
            while (!property.empty() && property.back() == L' ')
                property.pop_back();
            editSetting(property, text);
        }
    }

    const RenderInfo &r = priceRequest.render;
    std::vector<std::wstring> warnings, errors;
    auto add = [](std::vector<std::wstring> &list, const std::wstring &text) {
        if (!text.empty())
            list.push_back(text);
    };
    add(warnings, r.warnings);
    if (r.missingIesCount > 0)
        add(warnings, checkText(t.warnIesMissing, L"warnIesMissing"));
    if (fpvText(runMaxScript(L"vp=getRenderType() as string")) != L"view")
        add(warnings, checkText(t.warnNotViewMode, L"warnNotViewMode"));
    add(warnings, taskNameWarning);
    add(errors, r.errors);
    add(errors, taskNameSpacesError);
    add(errors, taskNameEmptyError);
    add(errors, photonFileError);
    add(errors, taskNameCharError);
    if (renderingCameras.empty())
        add(errors, checkText(t.errNoCamera, L"errNoCamera"));
    std::size_t units = 0;
    // Each name counts one unit more than its length. Four names of 99 units make exactly 400 and
    // pass; five of 80 make 405 and are refused.
    for (const std::wstring &camera : renderingCameras)
        units += win32::utf16Units(camera) + 1;
    if (units > kCameraNamesUnits)
        add(errors, checkText(t.errCameraNamesTooLong, L"errCameraNamesTooLong"));

    // A direct rendering computes its own GI: each engine reading a map from a file is switched,
    // and the artist is told which (a job that cannot go out changes nothing).
    const bool switchFiles = renderModeChoice == 0 && localPhotonStateCopy >= 0;
    if (switchFiles && vray && errors.empty()) {
        // This only collects the warnings. The switching itself waits until the user has agreed to
        // them below.
        for (const GiFileModeChange &change : vrayFromFileChanges()) {
            if (change.engine == 0)
                add(warnings, checkText(t.warnIrradianceFromFile, L"warnIrradianceFromFile"));
            else if (change.engine == 1)
                add(warnings, checkText(t.warnPhotonMapFromFile, L"warnPhotonMapFromFile"));
            else
                add(warnings, checkText(t.warnLightCacheFromFile, L"warnLightCacheFromFile"));
        }
    }

    bool go = true;
    if (!errors.empty()) {
        // Errors end the submit with a plain OK, and the warnings are shown along with them so
        // that the user can settle everything in one go. Warnings alone leave the decision to the
        // user.
        box(d, t.submitErrorIntro + joined(errors) + joined(warnings), t.captionError, MB_OK);
        go = false;
    } else if (!warnings.empty()) {
        go = box(d, t.submitWarningIntro + joined(warnings), t.captionWarning, MB_YESNO) == IDYES;
        if (go && switchFiles)
            setUseFileSwitches(L"false", [this](const std::wstring &property, const std::wstring &statement) {
                editSetting(property, statement);
            });
    }
    if (!go) {
        m_submitting = false;
        restoreSettings();
        enable(d, kSubmitButton, true);
        return;
    }
    // Kept in a member because finishSubmit() may run later from the timer, when the local
    // variable no longer exists.
    m_submitRenderer = className;
    // The client starts only for a job that passed its checks, and never elevated; it gets its
    // time to come up on a timer, so that 3ds Max goes on meanwhile.
    if (!isClientRunning()) {
        TrelvixNet net;
        net.startClient();
        // While this is set, the button stays disabled, further submits return at once, and
        // m_submitting remains true, so renderer edits made in the meantime are journalled as
        // well.
        m_waitingForClient = true;
        SetTimer(d, kClientStartTimer, kClientStartMs, nullptr);
        return;
    }
    finishSubmit();
}

void Trelvix::finishSubmit()
{
    HWND d = dialogWindow;
    // Collected a second time because the scene may have been changed, or another one opened,
    // while the client was starting. In the second case the handles differ and nothing is
    // committed or sent.
    collectSettings();
    // The commit saves the scene, with this submit's edits, into its own folder: the artist's
    // .max file is never rewritten by a submit.
    if (dialogWindow == d && commitScene(m_submitRenderer))
        sendJob(priceParams);
    // The edits are undone only after the commit; restoring them earlier would save the artist's
    // values into the copy instead of the adjusted ones.
    m_submitting = false;
    restoreSettings();
    if (dialogWindow == d)
        enable(d, kSubmitButton, true);
}
