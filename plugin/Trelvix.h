#pragma once
// The global utility plug-in object: its menu and actions, and (from 3ds Max 2010 on) the
// submit dialog's state.

#include "MaxSdk.h"
#include "TrelvixMessageTable.h"

#include <memory>

#if MAX_RELEASE >= 12000
#include "SceneInfo.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>
#endif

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
    // The submit dialog.
    void openSubmitDialog();
    static INT_PTR CALLBACK submitDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void resetDialogState();
    void initSubmitDialog(int mode);
    void collectSettings();
    void applyTaskName();
    void fillCameraLists();
    void moveCameras(int buttonId, int listId);
    bool isSelectedCamera(const std::wstring &camera) const;
    void unselectCamera(const std::wstring &camera);
    void checkRenderMode(int requested, bool quiet);
    void onPriorityFrameEdit(int code, int editId);
    void checkFrameField(int editId);
    void validatePriorityFrame(HWND window, int editId);
    void followPriorityFrames(HWND window);
    void setLanguageTexts();
    void reanalyse();
    bool reanalyseSteps();
    void submit();
    void askLocalPhotons();

    // Scene commit and hand-off.
    bool commitScene(const std::wstring &rendererClassName);
    void buildExternalFiles(Json::Value &commit, Json::Value &item);
    void sendJob(Json::Value priceParams);
    void buildRenderSettings();

    // The price line: one worker per dialog, the latest query wins.
    void refreshPrice();
    static std::wstring updatePriceDisplay(const TrelvixMessageTable &texts, const PriceRequest &request, int cameraCount,
                                           const std::atomic<bool> *abort = nullptr);
    void showPrice(unsigned long long generation, const std::wstring &text);
    void takePostedPrice(unsigned long long generation);
    // Price texts waiting for the dialog's thread (by generation); the number left.
    std::size_t pendingPriceTexts();
    // Ends the price worker (its query is abandoned at its next look at the clock).
    void stopPriceWorker();
    // The rendering cameras of the job document, at least 1.
    static int cameraCount();

    // Renderer edits made for a submit, undone when it is over: the artist's scene stays his.
    void editSetting(const std::wstring &property, const std::wstring &statement);
    void restoreSettings();
    // Submit steps after the checks, once the client had time to start.
    void finishSubmit();
    void onTimer(UINT_PTR id);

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
    HWND analysingWindow = nullptr;

    PriceRequest priceRequest;
    std::wstring taskName;
    bool taskNameEdited = false;
    int speed = 2;
    int priorityFrames[3] = {-10001, -10002, -10003};
    std::wstring sceneNameAtAnalysis;
    std::set<std::wstring> renderingCameras;
    std::wstring taskNameWarning;
    std::wstring taskNameSpacesError;
    std::wstring taskNameEmptyError;
    std::wstring photonFileError;
    std::wstring taskNameCharError;
    std::wstring outputSettingsPath;
    Json::Value priceParams;

private:
    struct PriceQuery
    {
        PriceRequest request;
        int cameras = 1;
        unsigned long long generation = 0;
    };
    void priceWorkerLoop();

    std::mutex m_priceMutex;
    std::condition_variable m_priceWake;
    std::map<unsigned long long, std::wstring> m_pendingPrices;
    std::unique_ptr<PriceQuery> m_nextQuery; // waiting for the worker; a newer one replaces it
    std::thread m_priceWorker;
    std::atomic<bool> m_priceStop{false};
    unsigned long long m_priceGeneration = 0;
    unsigned long long m_shownGeneration = 0;

    struct SettingEdit
    {
        std::wstring property;
        std::wstring oldValue; // as a MAXScript literal
    };
    std::vector<SettingEdit> m_edits;
    bool m_submitting = false;     // edits are journalled while a submit runs
    bool m_waitingForClient = false;
    std::wstring m_submitRenderer;
#endif

private:
    void installMenu(IMenuManager *menus);

    TrelvixMessageTable m_messageTable;
    std::unique_ptr<TrelvixActionCallback> m_actionCallback;
};
