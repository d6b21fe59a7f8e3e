#pragma once
// The reading of the open scene: renderer, size, frames, output, GI maps, cameras, external files.

#include "MaxSdk.h"
#include "TrelvixMessageTable.h"

#include <json/value.h>

#include <set>
#include <string>

struct FrameInfo
{
    int atLeastThree = 0;
    int sequenceType = 0; // 1 single, 2 active segment, 3 range, 4 frame list
    int start = 0;
    int end = 0;
    int step = 0;
    std::set<std::wstring> items; // type 4: "last-first" or "frame"
    int count = 0;
    int singleFrame = 0;
};

struct GiInfo
{
    bool giOn = false;
    int primary = 0;
    int secondary = 0;
    bool causticsOn = false;
    int primaryMode = 0;
    int secondaryMode = 0;
    bool irradianceAnimation = false;
    int localPhotonState = 0; // 0 usable, 1 wrong map, 2 map missing, -1 nothing loads, 6 mental ray
};

struct RenderInfo
{
    int width = 0;
    int height = 0;
    std::wstring widthText, heightText, resolutionText;
    FrameInfo frames;
    std::wstring warnings;
    std::wstring errors;
    GiInfo gi;
    std::wstring summary;
    std::wstring software;
    std::wstring renderer;
    Json::Value priceParams;
    std::wstring activeCamera;
    std::set<std::wstring> sceneCameras;
    std::wstring fileCountTexts[5];
    std::set<std::wstring> foundFiles;
    int missingIesCount = 0;
};

struct PriceRequest
{
    FrameInfo frames;
    GiInfo gi;
    RenderInfo render;
    Json::Value priceParams;
    int speed = 1;            // 1 "Rapid", 2 "fast", 3 "Economy"
    int renderModeChoice = 0; // 0 direct rendering, 1 local photon files
    HWND dialog = nullptr;
};

// The category of a file: 0 maps, 1 photometric webs, 2 GI maps, 3 proxies, 4 others.
int fileCategory(const std::wstring &path, int assetType);

class SceneInfo
{
public:
    SceneInfo();

    void analyse();
    void enumerateAssets();
    void listCameras(std::set<std::wstring> &cameras);
    void readActiveViewCamera();
    void readRenderer();
    void readResolution();
    void readFrameRange();
    int addFrameItem(int count, const std::wstring &item);
    void readRenderElements();
    void checkOutputSettings();
    void readOutputFile();
    void readSplitOutputFile();
    // The output format's settings file for the output file name (unchanged when none is found).
    void findOutputSettings();
    void checkSceneSaved();
    void analyseGi();
    int checkLoadedMap(int loadMode, int secondLoadMode, const std::wstring &modeQuery, const std::wstring &fileQuery,
                       const std::wstring &extension, int &foundCounter);
    bool resolveMapFile(const std::wstring &path, int &foundCounter);
    void addMapFilesOfFolder(const std::wstring &path);
    void formatFileCounts();

    // Job document keys of the analysed scene.
    void writeJobInfo(Json::Value &job);
    // The price parameters (a fresh, unanalysed object does this).
    Json::Value &buildPriceParams(Json::Value &result, int renderModeChoice, PriceRequest &request);

    int missingCounts[5] = {0, 0, 0, 0, 0};
    int existingCounts[5] = {0, 0, 0, 0, 0};
    std::set<std::wstring> foundFiles;
    std::set<std::wstring> missingFiles;
    int enumerationCounts[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::wstring activeCamera;
    std::wstring renderElements;
    std::wstring outputFileName;
    std::wstring frameText;
    std::wstring outputSettingsPath;
    int photonFileMissing = 0;
    TrelvixMessageTable texts;
    PriceRequest request;
};

// The output format's plug-in for a file extension (without the dot), or null; the caller deletes it.
BitmapIO *findBitmapIo(Interface *core, const std::wstring &extension);

void appendCameraName(Json::Value &job, const std::wstring &camera);
double roundToDecimals(double x, int decimals);
