#pragma once
// The global utility plug-in object: its menu and actions, and (from 3ds Max 2010 on) the
// submit dialog's state.

#include "MaxSdk.h"
#include "TrelvixMessageTable.h"

#include <memory>

#if MAX_RELEASE >= 12000
#include "SceneInfo.h"

#include <atomic>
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

    // The price line.
    void refreshPrice();
    static std::wstring updatePriceDisplay(const TrelvixMessageTable &texts, const PriceRequest &request, int cameraCount);
    void showPrice(unsigned long long generation, const std::wstring &text);
    void takePostedPrice(unsigned long long generation);
    // Price texts waiting for the dialog's thread (by generation); the number left.
    std::size_t pendingPriceTexts();
    void joinPriceQueries(bool all);
    unsigned long long nextPriceGeneration();
    // The rendering cameras of the job document, at least 1.
    static int cameraCount();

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
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex m_priceMutex;
    std::map<unsigned long long, std::wstring> m_pendingPrices;
    std::vector<PriceQuery> m_priceQueries;
    unsigned long long m_priceGeneration = 0;
    unsigned long long m_shownGeneration = 0;
#endif

private:
    void installMenu(IMenuManager *menus);

    TrelvixMessageTable m_messageTable;
    std::unique_ptr<TrelvixActionCallback> m_actionCallback;
};
