/*
 * Examines the open 3ds Max scene and fills a request with what a render job needs: files,
 * cameras, renderer, resolution, frames, output and GI maps. analyse() runs the steps in a fixed
 * order, because later ones read or extend what earlier ones stored. Values come partly from the
 * SDK and partly from MAXScript, where a failed read counts as 0, false or empty. Problems do not
 * stop the analysis; their texts are appended to the request's errors or warnings. The output step
 * also looks up the bitmap plug-in for the chosen extension, to find the file holding its
 * settings.
 */
#include "SceneInfo.h"

#include "RendererSettings.h"
#include "TextConvert.h"
#include "TrelvixGlobals.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <cwctype>
#include <vector>

namespace {

// Must stay in lower case: fileCategory searches for them in a lowered path. addMapFilesOfFolder
// uses the same list as its search patterns.
const wchar_t *const kGiMapExtensions[] = {L".vrmap", L".vrpmap", L".pmap", L".fgm", L".vrlmap"};

std::wstring lower(std::wstring s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return s;
}

// The size test comes first, since the subtraction would wrap round for a text shorter than the
// ending.
bool endsWithNoCase(const std::wstring &text, const std::wstring &end)
{
    return text.size() >= end.size() && lower(text.substr(text.size() - end.size())) == lower(end);
}

std::wstring number(long n)
{
    return std::to_wstring(n);
}

// The arguments are long, so each %d becomes %ld before printing; the search resumes at + 3 to
// step over the text just inserted. A pattern with a single %d ignores b. The 64 spare characters
// leave room for both numbers.
std::wstring format(const std::wstring &pattern, long a, long b)
{
    std::wstring p = pattern;
    for (std::size_t at = p.find(L"%d"); at != std::wstring::npos; at = p.find(L"%d", at + 3))
        p.replace(at, 2, L"%ld");
    std::vector<wchar_t> buffer(p.size() + 64, L'\0');
    std::swprintf(buffer.data(), buffer.size(), p.c_str(), a, b);
    return buffer.data();
}

// A text of the SDK in this build's width, as a wide string.
std::wstring hostText(const MCHAR *text)
{
    // A null name from the SDK becomes an empty text, as a wide string cannot be built from a null
    // pointer.
    if (!text)
        return std::wstring();
#ifdef UNICODE
    return text;
#else
    return ansiToWide(text);
#endif
}

int readInt(const wchar_t *script) { return fpvInt(runMaxScript(script)); }
bool readBool(const wchar_t *script) { return fpvBool(runMaxScript(script)); }
std::wstring readText(const wchar_t *script) { return fpvText(runMaxScript(script)); }

bool isVRay(Renderer *renderer)
{
    return renderer && renderer->ClassID() == Class_ID(kVRayClassA, kVRayClassB);
}

// Sorts enumerated assets into found and missing files. A path is counted only when its set did
// not hold it yet, so an asset used twice, or reported by both enumeration passes, counts once.
// Slots 0 to 4 count found files by category and 5 to 9 missing ones: a missing file of category 1
// goes to slot 6.
class WebFileEnumCallback : public AssetEnumCallback
{
public:
    explicit WebFileEnumCallback(SceneInfo &scene) : m_scene(scene) {}
    void RecordAsset(const AssetUser &asset) override
    {
        const std::wstring resolved = asset.GetFullFilePath();
        if (!resolved.empty()) {
            if (m_scene.foundFiles.insert(resolved).second)
                ++m_scene.enumerationCounts[fileCategory(resolved, asset.GetType())];
            return;
        }
        // An asset that does not resolve has no full path, so the name stored in the scene
        // identifies it.
        const std::wstring stored = asset.GetFileName();
        if (m_scene.missingFiles.insert(stored).second)
            ++m_scene.enumerationCounts[5 + fileCategory(stored, asset.GetType())];
    }

private:
    SceneInfo &m_scene;
};

} // namespace

// The result is a slot shared by the count arrays and formatFileCounts: 0 maps, 1 IES, 2 photon
// and other GI maps, 3 proxies, 4 the rest. A GI map extension in the path wins over the asset
// type, so a .vrmap reported as type 1 still gives 2.
int fileCategory(const std::wstring &path, int assetType)
{
    const std::wstring lowered = lower(path);
    for (const wchar_t *extension : kGiMapExtensions) {
        if (lowered.find(extension) != std::wstring::npos)
            return 2;
    }
    switch (assetType) {
    case 1: return 0;
    case 3: return 1;
    case 2:
    case 7:
    case 8: return 3;
    default: return 4;
    }
}

SceneInfo::SceneInfo() = default;

void SceneInfo::analyse()
{
    // Writes values still pending in the Render Setup dialog to the scene, so the reads below see
    // what the user typed.
    ExecuteMAXScriptScript(_M("renderSceneDialog.commit()"), FALSE, nullptr);
    enumerateAssets();
    request.render.software = format(L"3ds Max %d", TRELVIX_YEAR, 0);
    // Must run before readFrameRange, which compares the renderer's name stored here.
    readRenderer();
    readResolution();
    readFrameRange();
    readRenderElements();
    checkOutputSettings();
    checkSceneSaved();
    // Must follow enumerateAssets, which assigns the found files and counts that this step adds
    // to, and precede formatFileCounts, which turns the counts into text.
    analyseGi();
    formatFileCounts();
    RenderInfo &r = request.render;
    std::wstring summary = texts.labelSoftware + L"Autodesk " + r.software + L"\r\n" + texts.labelRenderer + r.renderer + L"\r\n"
        + texts.labelResolution + r.widthText + L"*" + r.heightText + L"\r\n" + texts.labelFrames + frameText + L"\r\n";
    // Each element's line already ends in a line break, so the output label that may follow starts
    // on a line of its own.
    if (!renderElements.empty())
        summary += texts.labelElements + renderElements;
    if (!outputFileName.empty())
        summary += texts.labelOutput + outputFileName;
    r.summary = summary;
}

// The first pass reports the assets in use, the second the missing ones. The callback decides by
// the resolved path which set an asset belongs to, not by the pass that reported it.
void SceneInfo::enumerateAssets()
{
    listCameras(request.render.sceneCameras);
    WebFileEnumCallback callback(*this);
    coreInterface()->EnumAuxFiles(callback, FILE_ENUM_INACTIVE | FILE_ENUM_VP | FILE_ENUM_RENDER);
    coreInterface()->EnumAuxFiles(callback, FILE_ENUM_MISSING_ONLY | FILE_ENUM_VP | FILE_ENUM_RENDER);
    for (int i = 0; i < 5; ++i) {
        existingCounts[i] = enumerationCounts[i];
        missingCounts[i] = enumerationCounts[5 + i];
    }
    // Replaces the request's list with the enumerated one, so files added to it earlier would be
    // lost.
    request.render.foundFiles = foundFiles;
    request.render.missingIesCount = missingCounts[1];
}

// The script leaves distinct camera names in the MAXScript global cam, which the following reads
// depend on. Its superclass test drops the camera targets that the cameras collection also holds.
void SceneInfo::listCameras(std::set<std::wstring> &cameras)
{
    cameras.clear();
    runMaxScript(L"cam=#();for i= 1 to Cameras.count do ( if(superclassof cameras[i]==camera)then(a=cameras[i].name; flag = finditem cam a; if(flag==0)then append cam a ))");
    const int count = readInt(L"cam.count");
    // MAXScript arrays count from 1, so the last index is count itself.
    for (int i = 1; i <= count; ++i)
        cameras.insert(fpvText(runMaxScript(L"cam[" + number(i) + L"]")));
}

// Takes the view's camera, or the light it looks through when there is none. Any other view leaves
// the stored name as it was. analyse() does not call this.
void SceneInfo::readActiveViewCamera()
{
    ViewExp &view = coreInterface()->GetActiveViewExp();
    INode *node = view.GetViewCamera();
    if (!node)
        node = view.GetViewLight();
    if (!node)
        return;
    activeCamera = hostText(node->GetName());
    request.render.activeCamera = activeCamera;
}

void SceneInfo::readRenderer()
{
    if (Renderer *renderer = coreInterface()->GetCurrentRenderer())
        request.render.renderer = renderer->Name();
    else
        request.render.errors += checkText(texts.errInvalidRenderer, L"errInvalidRenderer");
}

// The renderer's own output size counts only when it has an output_on property, that is on, and
// the size is not taken from 3ds Max. For a renderer without these properties the failed reads
// give false, which leads to the common render size.
void SceneInfo::readResolution()
{
    const bool on = readBool(L"renderers.current.output_on");
    const bool has = readBool(L"hasproperty renderers.current #output_on");
    const bool fromMax = readBool(L"renderers.current.output_getsetsfrommax");
    RenderInfo &r = request.render;
    if (has && on && !fromMax) {
        r.width = readInt(L"renderers.current.output_width");
        r.height = readInt(L"renderers.current.output_height");
    } else {
        r.width = coreInterface()->GetRendWidth();
        r.height = coreInterface()->GetRendHeight();
    }
    r.widthText = number(r.width);
    r.heightText = number(r.height);
    r.resolutionText = r.widthText + L"*" + r.heightText;
}

// Time types 0 to 3 are single frame, active segment, range and picked frames, stored as
// sequenceType 1 to 4. The SDK gives times in ticks, so they are divided by the ticks per frame:
// at 30 fps that is 160, and tick 16000 is frame 100.
void SceneInfo::readFrameRange()
{
    FrameInfo &f = request.frames;
    f.count = 0;
    f.singleFrame = 0;
    f.atLeastThree = 0;
    Interface *core = coreInterface();
    const int t = core->GetRendTimeType();
    const int ticks = GetTicksPerFrame();
    // Elara takes a single frame only. The reset frame data, with count 0, is still copied to the
    // render part before leaving.
    if (request.render.renderer == L"Elara Renderer" && t != 0) {
        request.render.errors += checkText(texts.errElaraSingleFrame, L"errElaraSingleFrame");
        request.render.frames = f;
        return;
    }
    // A reversed range renders the same frames: it is kept as start <= end, for the priority-frame
    // check and for the job text alike. A step below 1 counts as 1, and is sent as 1.
    auto range = [&](int start, int end, int type) {
        f.start = std::min(start, end);
        f.end = std::max(start, end);
        f.step = std::max(core->GetRendNThFrame(), 1);
        f.sequenceType = type;
        frameText = format(L"%d-%d:", f.start, f.end) + number(f.step);
        // Both ends count: 0 to 100 in steps of 3 gives 100 / 3 + 1 = 34 frames. The difference is
        // taken in 64 bits because two distant int frames could overflow it.
        f.count = static_cast<int>((static_cast<long long>(f.end) - f.start) / f.step + 1);
    };
    if (t == 0) {
        const int frame = core->GetTime() / ticks;
        frameText = number(frame);
        // Type 1 is also what the price query tests for to tell a single frame from a sequence.
        f.sequenceType = 1;
        f.count = 1;
        f.singleFrame = 1;
        f.step = 1;
        f.start = f.end = frame;
    } else if (t == 1) {
        const Interval anim = core->GetAnimRange();
        range(anim.Start() / ticks, anim.End() / ticks, 2);
    } else if (t == 2) {
        range(core->GetRendStart() / ticks, core->GetRendEnd() / ticks, 3);
    } else if (t == 3) {
        // f refers to the same request.frames that addFrameItem inserts into, so items of an
        // earlier reading must go first.
        f.items.clear();
        frameText = core->GetRendPickupFramesW();
        f.sequenceType = 4;
        // Drops one closing comma, so "1,3," is shown as "1,3".
        if (!frameText.empty() && frameText.back() == L',')
            frameText.pop_back();
        int count = 0;
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = frameText.find(L',', from);
            // Carries the running total through the items: "1,5-8" gives 1, then 1 + 4 = 5. An
            // empty text makes one empty item, which adds nothing.
            count = addFrameItem(count, frameText.substr(from, comma == std::wstring::npos ? std::wstring::npos : comma - from));
            if (comma == std::wstring::npos)
                break;
            from = comma + 1;
        }
        f.count = count;
    } else {
        request.render.errors += checkText(texts.errUnknownSequence, L"errUnknownSequence");
    }
    // Three frames or more set the flag that lets buildRenderSettings read the three
    // priority-frame fields.
    f.atLeastThree = f.count > 2 ? 1 : 0;
    request.render.frames = f;
}

// Anything but a digit separates numbers. One number is a frame, two or more form a range from the
// first to the last, and an item without digits returns the count unchanged.
int SceneInfo::addFrameItem(int count, const std::wstring &item)
{
    std::vector<long> numbers;
    std::wstring digits;
    // The added space ends a number standing at the very end, which would otherwise not be stored.
    for (wchar_t c : item + L" ") {
        if (c >= L'0' && c <= L'9') {
            digits += c;
        } else if (!digits.empty()) {
            numbers.push_back(std::wcstol(digits.c_str(), nullptr, 10));
            digits.clear();
        }
    }
    if (numbers.empty())
        return count;
    const long first = numbers.front();
    if (numbers.size() >= 2) {
        const long last = numbers.back();
        // "10-1" runs from 1 to 10 just as "1-10" does: the count is never negative.
        const long low = std::min(first, last), high = std::max(first, last);
        // The higher frame is written first, so "1-10" and "10-1" both give the item "10-1" and
        // add 10 to the count.
        request.frames.items.insert(format(L"%d-%d", high, low));
        return count + static_cast<int>(high - low + 1);
    }
    request.frames.items.insert(number(first));
    return count + 1;
}

// The script empties Elementinfo before filling it, so inactive elements leave an empty text and
// analyse() omits the heading. Element indices start at 0 here, and the part after the colon of an
// element's text form is kept as its name.
void SceneInfo::readRenderElements()
{
    runMaxScript(L"Elementinfo=\"\";re=maxOps.GetCurRenderElementMgr();if re.GetElementsActive() then (for i=0 to re.NumRenderElements()-1 do (el=re.GetRenderElement i;Elementinfo+=\"        \"+(filterstring (el as string) \":\")[2]+\";\\r\\n\"))");
    renderElements = readText(L"Elementinfo");
}

// Decides which output counts. Without an output_on property, or with it off, it is the common
// render output. With it on, the renderer's split channels must be enabled and have a file name.
// Each failed condition adds one error text and leaves the output name alone.
void SceneInfo::checkOutputSettings()
{
    const bool w = readBool(L"rendSaveFile");
    runMaxScript(L"classof rendOutputFilename==String");
    const std::wstring name = readText(L"rendOutputFilename");
    const bool o = readBool(L"renderers.current.output_on");
    const bool g = readBool(L"renderers.current.output_splitgbuffer");
    // The property need not hold a string, so its class is tested along with the text itself.
    const bool s = readBool(L"classof renderers.current.output_splitfilename==String");
    const std::wstring f = readText(L"renderers.current.output_splitfilename");
    const bool h = readBool(L"hasproperty renderers.current #output_on");
    std::wstring &errors = request.render.errors;
    if (!h) {
        readOutputFile();
    } else if (!o) {
        if (w && !name.empty())
            readOutputFile();
        else
            errors += checkText(texts.errNoOutputName, L"errNoOutputName");
    } else if (!g) {
        errors += checkText(texts.errSeparatePasses, L"errSeparatePasses");
    } else if (!s || f.empty()) {
        errors += checkText(texts.errNoFrameBufferPath, L"errNoFrameBufferPath");
    } else {
        // Changes the scene: the common file saving is switched off, because the split output
        // takes its place, and the dialog is refreshed to show it.
        if (w)
            runMaxScript(L"rendSaveFile=false;renderSceneDialog.update();");
        readSplitOutputFile();
    }
}

void SceneInfo::readOutputFile()
{
    if (!coreInterface()->GetRendSaveFile()) {
        request.render.errors += checkText(texts.errNoOutputName, L"errNoOutputName");
        return;
    }
    // Asks the SDK for the name again, because the branch for renderers without output_on comes
    // here without having checked it.
    const std::wstring file = coreInterface()->GetRendOutputFileW();
    if (file.empty()) {
        request.render.errors += checkText(texts.errNoOutputName, L"errNoOutputName");
        return;
    }
    const std::size_t cut = file.rfind(L'\\');
    // "D:\out\shot.exr" gives "shot.exr"; a name without a backslash is kept whole.
    outputFileName = cut == std::wstring::npos ? file : file.substr(cut + 1);
    findOutputSettings();
}

// checkOutputSettings has already made sure that the name is not empty.
void SceneInfo::readSplitOutputFile()
{
    const std::wstring file = readText(L"renderers.current.output_splitfilename");
    const std::size_t cut = file.rfind(L'\\');
    outputFileName = cut == std::wstring::npos ? file : file.substr(cut + 1);
    findOutputSettings();
}

namespace {

// What the bitmap I/O plug-in folder holds: each file's name, size and time, in listing order.
std::wstring bitmapIoFolderStamp(Interface *core)
{
    // The subfolder is appended without a separator, so the root directory has to end in a
    // backslash.
    const std::wstring pattern = hostText(core->GetDir(APP_MAX_SYS_ROOT_DIR).data()) + L"stdplugs\\*.bmi";
    std::wstring stamp;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(pattern.c_str(), &entry);
    // An unreadable folder, or one without matching files, gives an empty stamp.
    if (find == INVALID_HANDLE_VALUE)
        return stamp;
    do {
        stamp += std::wstring(entry.cFileName) + L"|" + std::to_wstring(entry.nFileSizeLow) + L"|"
            + std::to_wstring(entry.ftLastWriteTime.dwHighDateTime) + L"." + std::to_wstring(entry.ftLastWriteTime.dwLowDateTime) + L";";
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return stamp;
}

} // namespace

// Returns a new plug-in object that the caller must delete, or nullptr when no class handles the
// extension. The extension comes without its dot and is compared without regard to case. Modules,
// classes and extensions are walked from last to first, so the last match wins.
BitmapIO *findBitmapIo(Interface *core, const std::wstring &extension)
{
    DllDir &dir = core->GetDllDir();
    // Loading every plug-in file is slow: once a session, and again only when their folder changed
    // (or nothing is loaded).
    static bool loaded = false;
    // Starts empty, which is also the stamp of an empty folder; the separate loaded flag makes the
    // first call load all the same.
    static std::wstring loadedStamp;
    const std::wstring stamp = bitmapIoFolderStamp(core);
    if (!loaded || stamp != loadedStamp || dir.Count() == 0) {
        dir.LoadDlls(_M("*.bmi"));
        loaded = true;
        loadedStamp = stamp;
    }
    const std::wstring wanted = lower(extension);
    for (int i = dir.Count() - 1; i >= 0; --i) {
        DllDesc &dll = dir[i];
        for (int k = dll.NumberOfClasses() - 1; k >= 0; --k) {
            ClassDesc *desc = dll[k];
            if (!desc || desc->SuperClassID() != BMM_IO_CLASS_ID)
                continue;
            // A plug-in names its extensions only through an instance, so one is created per class
            // and deleted again unless it matches.
            auto *io = static_cast<BitmapIO *>(desc->Create(FALSE));
            if (!io)
                continue;
            for (int e = io->ExtCount() - 1; e >= 0; --e) {
                if (lower(hostText(io->Ext(e))) == wanted)
                    return io;
            }
            delete io;
        }
    }
    return nullptr;
}

// Tries three sources in turn: the configuration file the plug-in already has, the one it writes
// on request, and its raw configuration bytes. When none works, or the output name has no
// extension, outputSettingsPath stays as it was.
void SceneInfo::findOutputSettings()
{
    const std::size_t dot = outputFileName.rfind(L'.');
    if (dot == std::wstring::npos)
        return;
    std::unique_ptr<BitmapIO> io(findBitmapIo(coreInterface(), outputFileName.substr(dot + 1)));
    if (!io)
        return;
    auto configFile = [&io] {
        // Starts zeroed, so a plug-in that fills in no name yields an empty path, which opens()
        // rejects.
        MCHAR name[MAX_PATH] = {};
        io->GetCfgFilename(name);
        return hostText(name);
    };
    auto opens = [](const std::wstring &path) {
        FILE *f = path.empty() ? nullptr : _wfopen(path.c_str(), L"rb");
        if (f)
            std::fclose(f);
        return f != nullptr;
    };
    std::wstring file = configFile();
    if (!opens(file)) {
        // The name is asked for again afterwards, since the plug-in may report one only once it
        // has written its file.
        io->WriteCfg();
        file = configFile();
    }
    if (opens(file)) {
        outputSettingsPath = file;
        return;
    }
    // The plug-in keeps no file: its current configuration bytes, as they are.
    const DWORD size = io->EvaluateConfigure();
    if (size == 0)
        return;
    // SaveConfigure gets a bare pointer and no size, so the buffer must have the size
    // EvaluateConfigure just returned.
    std::vector<char> bytes(size);
    if (!io->SaveConfigure(bytes.data()))
        return;
    const wchar_t *saved = L"C:\\ProgramData\\halvorn\\PX\\xmodel.cfg";
    FILE *f = _wfopen(saved, L"wb");
    if (!f)
        return;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered data may fail to reach the disk only on closing, so the path is accepted after a
    // complete write and a successful close.
    if (std::fclose(f) == 0 && written)
        outputSettingsPath = saved;
}

// Only a warning at this stage; commitScene later refuses a scene without a path.
void SceneInfo::checkSceneSaved()
{
    if (coreInterface()->curFilePathW().empty())
        request.render.warnings += checkText(texts.warnSceneNotSaved, L"warnSceneNotSaved");
}

// Sets localPhotonState: 6 for mental ray, 0 for another renderer that is not V-Ray or for none,
// and -1 for V-Ray with GI off. With GI on, the map checks of the engines in use decide it.
void SceneInfo::analyseGi()
{
    // checkLoadedMap only ever sets this flag, so it has to be cleared before the checks.
    photonFileMissing = 0;
    runMaxScript(L"ATSOps.Refresh()");
    GiInfo &gi = request.gi;
    Renderer *renderer = coreInterface()->GetCurrentRenderer();
    int found = 0;
    if (renderer && renderer->ClassID() == Class_ID(kMentalRayClassA, kMentalRayClassB)) {
        gi.localPhotonState = 6;
    } else if (!isVRay(renderer)) {
        gi.localPhotonState = 0;
    } else if (!(gi.giOn = readBool(L"renderers.production.gi_on"))) {
        // The condition above also stores giOn, which is therefore false here.
        gi.localPhotonState = -1;
    } else {
        gi.primary = readInt(L"renderers.production.gi_primary_type");
        gi.secondary = readInt(L"renderers.production.gi_secondary_type");
        auto modeQuery = [](int engine) -> std::wstring {
            switch (engine) {
            case 0: return L"renderers.production.adv_irradmap_mode";
            case 1: return L"renderers.production.photonMap_mode";
            case 3: return L"renderers.production.lightcache_mode";
            default: return L"";
            }
        };
        gi.primaryMode = fpvInt(runMaxScript(modeQuery(gi.primary)));
        gi.secondaryMode = fpvInt(runMaxScript(modeQuery(gi.secondary)));
        // The animation modes work with a series of map files, so the whole folder of the named
        // map is added, not just that one file.
        if (gi.primaryMode == 6 || gi.primaryMode == 7) {
            std::wstring path = readText(L"renderers.production.adv_irradmap_loadFileName");
            // A backslash starts an escape in a MAXScript string: "\n" in "C:\new" would become a
            // line break.
            std::replace(path.begin(), path.end(), L'\\', L'/');
            runMaxScript(L"a=AssetManager.GetAsset \"" + path + L"\" #bitmap");
            const std::wstring resolved = readText(L"a.getFullFilePath()");
            if (!resolved.empty())
                addMapFilesOfFolder(resolved);
        }
        gi.irradianceAnimation = gi.primaryMode == 6;
        bool allUsable = true;
        bool someLoads = false;
        // Folds in one engine's check: 0 is a usable map, 1 a map that is missing or of another
        // type, -1 an engine that loads none. Both 1 and -1 rule out "all usable", but only -1
        // leaves someLoads alone.
        auto take = [&](int result) {
            if (result == 0) {
                someLoads = true;
            } else if (result == 1) {
                allUsable = false;
                someLoads = true;
            } else {
                allUsable = false;
            }
        };
        if (gi.primary == 0)
            take(checkLoadedMap(2, 7, L"renderers.production.adv_irradmap_mode", L"renderers.production.adv_irradmap_loadFileName", L".vrmap", found));
        if (gi.primary == 1 || gi.secondary == 1)
            take(checkLoadedMap(1, -1, L"renderers.production.photonMap_mode", L"renderers.production.photonMap_loadFileName", L".vrpmap", found));
        if (gi.primary == 3 || gi.secondary == 3)
            take(checkLoadedMap(2, -1, L"renderers.production.lightcache_mode", L"renderers.production.lightcache_loadFileName", L".vrlmap", found));
        // 0 means no check failed, -1 that none of the checked engines loads a map, 2 that a map
        // file is missing, and 1 the remaining mixtures. A good irradiance map (0) beside a light
        // cache computed afresh (-1) gives 1; if the light cache names an absent file (1), it
        // gives 2.
        gi.localPhotonState = allUsable ? 0 : someLoads ? (photonFileMissing ? 2 : 1) : -1;
    }
    gi.causticsOn = readBool(L"renderers.production.caustics_on");
    // Runs after the state is settled: a missing caustics map sets photonFileMissing but does not
    // alter localPhotonState.
    if (gi.causticsOn)
        checkLoadedMap(1, -1, L"renderers.production.caustics_mode", L"renderers.production.caustics_loadFileName", L".vrpmap", found);
    request.render.gi = gi;
}

// Returns -1 when the mode does not load a file, 0 when the file exists with the expected
// extension, and 1 otherwise. A secondLoadMode of -1 stands for no second mode. A file found under
// another extension gives 1 but still joins the request's files, because it is resolved first.
int SceneInfo::checkLoadedMap(int loadMode, int secondLoadMode, const std::wstring &modeQuery, const std::wstring &fileQuery,
                              const std::wstring &extension, int &foundCounter)
{
    const int mode = fpvInt(runMaxScript(modeQuery));
    if (mode != loadMode && mode != secondLoadMode)
        return -1;
    const std::wstring file = fpvText(runMaxScript(fileQuery));
    if (!resolveMapFile(file, foundCounter)) {
        photonFileMissing = 1;
        return 1;
    }
    return endsWithNoCase(file, extension) ? 0 : 1;
}

// Lets the asset manager resolve the path, then checks that the file is on disk. Only then is the
// resolved path added to the request's files and the counter raised; the path passed in is not
// changed.
bool SceneInfo::resolveMapFile(const std::wstring &path, int &foundCounter)
{
    std::wstring slashed = path;
    std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
    runMaxScript(L"a=AssetManager.GetAsset \"" + slashed + L"\" #bitmap");
    const std::wstring resolved = readText(L"a.getFullFilePath()");
    if (resolved.empty())
        return false;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(resolved.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    // Only the existence matters, so the search handle is closed at once.
    FindClose(find);
    request.render.foundFiles.insert(resolved);
    ++foundCounter;
    return true;
}

void SceneInfo::addMapFilesOfFolder(const std::wstring &path)
{
    const std::size_t cut = path.rfind(L'\\');
    if (cut == std::wstring::npos)
        return;
    // Keeps the closing backslash: "D:\gi\ir.vrmap" gives "D:\gi\" and the first pattern
    // "D:\gi\*.vrmap".
    const std::wstring folder = path.substr(0, cut + 1);
    for (const wchar_t *extension : kGiMapExtensions) {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((folder + L"*" + extension).c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            continue;
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            request.render.foundFiles.insert(folder + name);
            // Slot 2 is the GI map category, so these files show up in the photon count.
            ++existingCounts[2];
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
}

void SceneInfo::formatFileCounts()
{
    // The order must match the slots of fileCategory. Each text receives the files present and the
    // total: 12 found and 3 missing print 12 and 15.
    const std::wstring *formats[5] = {&texts.countMaps, &texts.countIes, &texts.countPhoton, &texts.countProxy, &texts.countOther};
    for (int i = 0; i < 5; ++i)
        request.render.fileCountTexts[i] = format(*formats[i], existingCounts[i], existingCounts[i] + missingCounts[i]);
}
