// The scene commit into its job folder, the external-file list, the render settings and the
// hand-off of the job to the client.

#include "RendererSettings.h"
#include "TextConvert.h"
#include "Trelvix.h"
#include "TrelvixGlobals.h"
#include "TrelvixNet.h"
#include "TrelvixResources.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const wchar_t kCommitRoot[] = L"C:\\temp\\";
constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
constexpr double kMarginGiB = 0.1;
// No scene is committed a hundred thousand times; past that something is wrong with the root.
constexpr int kMaxFolderNumber = 100000;

void commitError(const std::wstring &text)
{
    MessageBoxExW(nullptr, text.c_str(), L"ERROR", MB_OK, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
}

bool exists(const std::wstring &path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring fileNameOf(const std::wstring &path)
{
    const std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// True when the commit root's drive keeps more than the margin free besides bytes still to write
// (sizes compared in GiB at single precision, as the check has always been made).
bool leavesMargin(unsigned long long bytesToWrite)
{
    ULARGE_INTEGER freeToCaller, total, totalFree;
    totalFree.QuadPart = 0;
    GetDiskFreeSpaceExW(kCommitRoot, &freeToCaller, &total, &totalFree);
    const float neededGiB = static_cast<float>(static_cast<double>(bytesToWrite) / kGiB);
    const float freeGiB = static_cast<float>(static_cast<double>(totalFree.QuadPart) / kGiB);
    return static_cast<double>(freeGiB) > static_cast<double>(neededGiB) + kMarginGiB;
}

} // namespace

bool Trelvix::commitScene(const std::wstring &rendererClassName)
{
    const TrelvixMessageTable &t = m_messageTable;
    const std::wstring scenePath = coreInterface()->curFilePathW();
    if (scenePath.empty()) {
        commitError(t.commitScenePathFailed);
        return false;
    }
    CreateDirectoryW(kCommitRoot, nullptr);
    HANDLE file = CreateFileW(scenePath.c_str(), FILE_READ_EA, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        commitError(t.commitFileHandleFailed);
        return false;
    }
    // The whole 64-bit size: a scene over 4 GiB is measured as it is.
    LARGE_INTEGER size;
    size.QuadPart = 0;
    GetFileSizeEx(file, &size);
    CloseHandle(file);
    // The Elara export is written (and measured) later; the scene copy needs its size now.
    const bool elara = rendererClassName == L"Elara_Renderer";
    if (!leavesMargin(elara ? 0 : static_cast<unsigned long long>(size.QuadPart))) {
        commitError(t.commitDiskFull);
        return false;
    }

    const std::wstring sceneFile = fileNameOf(scenePath);
    const std::wstring base = sceneFile.size() >= 4 ? sceneFile.substr(0, sceneFile.size() - 4) : std::wstring();
    std::wstring folder;
    for (int n = 1; n <= kMaxFolderNumber && folder.empty(); ++n) {
        CreateDirectoryW(kCommitRoot, nullptr);
        const std::wstring candidate = kCommitRoot + base + L"_" + std::to_wstring(n);
        if (!exists(candidate))
            folder = candidate;
    }
    if (folder.empty() || !CreateDirectoryW(folder.c_str(), nullptr)) {
        commitError(t.commitCopyFailed);
        return false;
    }
    const std::wstring folderPath = folder;
    folder += L"\\";
    // A commit that fails takes back everything it wrote: no half job is left behind.
    std::vector<std::wstring> written;
    auto failWith = [&](const std::wstring &text) {
        for (auto it = written.rbegin(); it != written.rend(); ++it)
            DeleteFileW(it->c_str());
        RemoveDirectoryW(folderPath.c_str());
        commitError(text);
        return false;
    };

    if (outputSettingsPath.size() < 2) {
        outputSettingsPath.clear();
    } else {
        const std::wstring copy = folder + fileNameOf(outputSettingsPath);
        if (CopyFileW(outputSettingsPath.c_str(), copy.c_str(), TRUE)) // a failure leaves a path to nothing
            written.push_back(copy);
        outputSettingsPath = copy;
    }

    std::wstring renderFile;
    if (rendererClassName == L"Elara_Renderer") {
        renderFile = folder + L"test.ess";
        std::wstring script = L"renderers.current.export_ess \"" + folder + L"test.ess \"";
        std::replace(script.begin(), script.end(), L'\\', L'/');
        const bool exported = fpvBool(runMaxScript(script));
        if (exists(renderFile))
            written.push_back(renderFile);
        if (!exported)
            return failWith(t.errElaraConvert);
        // The export is the job's scene: it too must leave the margin free.
        if (!leavesMargin(0))
            return failWith(t.commitDiskFull);
    } else {
        // The open scene, with this submit's edits, saved as the commit copy.
        renderFile = folder + sceneFile;
        const bool saved = coreInterface()->SaveToFile(renderFile.c_str()) != FALSE;
        if (exists(renderFile))
            written.push_back(renderFile);
        if (!saved)
            return failWith(t.commitCopyFailed);
    }

    Json::Value &commit = commitObject();
    buildExternalFiles(commit, externalFileItem());
    std::wstring sent = renderFile;
    if (sent.size() >= 2)
        sent.erase(1, 1); // the drive's colon
    commit["renderfiles"] = wideToUtf8(sent);
    jobDocument()["commitpath"] = commit;
    return true;
}

void Trelvix::buildExternalFiles(Json::Value &commit, Json::Value &item)
{
    Json::Value &files = commit["externalfiles"];
    files.clear(); // an array empties, null stays null
    for (const std::wstring &found : priceRequest.render.foundFiles) {
        if (!exists(found))
            continue;
        item["path"] = "";
        std::wstring path = found;
        collapseParentDirs(path);
        const std::size_t dot = path.rfind(L'.');
        const std::wstring extension = dot != std::wstring::npos && dot != 0 ? path.substr(dot) : std::wstring();
        if (extension == L".ms")
            continue; // scripts never travel
        item["file"] = wideToUtf8(path);
        files.append(item);
    }
    item["path"] = "";
    if (!outputSettingsPath.empty()) {
        if (FILE *f = _wfopen(outputSettingsPath.c_str(), L"r+b")) {
            std::fclose(f);
            item["file"] = wideToUtf8(outputSettingsPath);
            files.append(item);
        }
    }
}

void Trelvix::sendJob(Json::Value params)
{
    CreateDirectoryW(L"C://temp", nullptr);
    buildRenderSettings();
    TrelvixNet net;
    net.sendJobToClient(jobDocument(), params);
}

void Trelvix::buildRenderSettings()
{
    Json::Value &job = jobDocument();
    job.removeMember("key_frames");
    job.removeMember("render_continue");
    const FrameInfo &f = priceRequest.render.frames;
    if (f.atLeastThree) {
        const int edits[3] = {kFrameEdit1, kFrameEdit2, kFrameEdit3};
        for (int id : edits)
            validatePriorityFrame(dialogWindow, id);
        std::wstring frames;
        for (int id : edits) {
            const std::wstring text = dialogItemText(dialogWindow, id).str();
            if (!text.empty())
                frames += text + L",";
        }
        if (!frames.empty()) {
            job["key_frames"] = wideToUtf8(frames);
            job["render_continue"] = IsDlgButtonChecked(dialogWindow, kSuspendRadio) == BST_CHECKED ? 0 : 1;
        }
    }
    job["mul_flag"] = f.singleFrame;
    job["render_mode"] = renderModeChoice;
    job["vr_mode"] = renderModeChoice != 0 ? "FF" : "none";
}
