/*
 * Runs a 3ds Max global utility plug-in, built as a shared library, outside 3ds Max: a JSON scene
 * sets up the machine it sees, and a JSON script plays the user. The win32 layer's trace events
 * and message boxes come back through record and answerBox, and together with the host's own
 * events they form the transcript. The first problem met inside a callback is kept in m_problem,
 * and healthy turns it into a failure once the running step is over. Answers to boxes are queued,
 * so they must stand in the script before the step that raises the box.
 */
#include "MaxHost.h"

#include "MaxSdk.h"
#include "MaxSdkHost.h"
#include "Registry.h"
#include "WinPath.h"
#include "Win32Host.h"

#include <json/writer.h>

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// These must match the plug-in's exports exactly, as dlsym returns untyped addresses and nothing
// checks the casts. LibDescription returns an untyped pointer because its text is narrow or wide
// depending on the SDK version.
typedef BOOL (*DllMainFn)(HINSTANCE, DWORD, LPVOID);
typedef const void *(*LibDescriptionFn)();
typedef int (*LibNumberClassesFn)();
typedef ClassDesc *(*LibClassDescFn)(int);
typedef ULONG (*LibVersionFn)();
// Used for both LibInitialize and LibShutdown.
typedef int (*LibInitFn)();

// The first 3ds Max whose SDK strings are wide.
constexpr unsigned long kFirstUnicodeVersion = 15000ul << 16;
// The small icon of the 3ds Max main window's class.
constexpr ULONG_PTR kMainSmallIcon = 0x1C01;

// Returns false in every case, so a caller can store the reason and leave in one statement. A null
// error pointer drops the reason.
bool fail(std::string *error, const std::string &why)
{
    if (error)
        *error = why;
    return false;
}

// Pads to eight digits, so class ids and versions line up: 15000 << 16 is written as 0x3A980000.
Json::Value hexWord(unsigned long value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08lX", value);
    return text;
}

// 0 means that the word is unknown. The four button ids are not 0, so runTimedStep can use it to
// refuse a misspelt answer before queueing it.
int answerCode(const std::string &answer)
{
    if (answer == "ok") return IDOK;
    if (answer == "cancel") return IDCANCEL;
    if (answer == "yes") return IDYES;
    if (answer == "no") return IDNO;
    return 0;
}

// A scene without a registry part passes. The work stops at the first bad key or value, and what
// was written before it stays.
bool seedRegistry(const Json::Value &registry, std::string *error)
{
    if (registry.isNull())
        return true;
    if (!registry.isObject())
        return fail(error, "registry must be an object of keys");
    platform::RegistryStore store;
    for (const std::string &keyName : registry.getMemberNames()) {
        platform::RegHive hive;
        std::string path;
        // rfind with position 0 tests for a prefix. Both prefixes are five characters long, so
        // HKCU\Software\X leaves the path Software\X.
        if (keyName.rfind("HKCU\\", 0) == 0) {
            hive = platform::RegHive::CurrentUser;
            path = keyName.substr(5);
        } else if (keyName.rfind("HKLM\\", 0) == 0) {
            hive = platform::RegHive::LocalMachine;
            path = keyName.substr(5);
        } else {
            return fail(error, "registry key must start with HKCU\\ or HKLM\\: " + keyName);
        }
        const Json::Value &values = registry[keyName];
        if (!values.isObject())
            return fail(error, "registry key " + keyName + " must hold an object of values");
        // A key without values would otherwise leave no trace, since the loop below has nothing to
        // write for it.
        if (values.empty() && store.createKey(hive, path) != platform::RegResult::Ok)
            return fail(error, "cannot create registry key " + keyName);
        for (const std::string &name : values.getMemberNames()) {
            const Json::Value &v = values[name];
            platform::RegValue value;
            // Strings and whole numbers from 0 to 4294967295 are accepted; a negative number, a
            // fraction, a boolean or a list fails.
            if (v.isString())
                value = platform::RegValue::fromString(v.asString());
            else if (v.isUInt())
                value = platform::RegValue::fromDword(v.asUInt());
            else
                return fail(error, "registry value " + name + " must be a string or a number");
            const platform::RegResult r = store.setValue(hive, path, name, value);
            if (r != platform::RegResult::Ok)
                return fail(error, std::string("cannot write registry value ") + name + ": " + platform::regResultText(r));
        }
    }
    return true;
}

// An entry is either a plain name or an object with a name and, if wanted, its own pid.
std::vector<win32::ProcessEntry> sceneProcesses(const Json::Value &list)
{
    std::vector<win32::ProcessEntry> out;
    DWORD pid = 1000;
    for (const Json::Value &p : list) {
        win32::ProcessEntry entry;
        // The counter moves on even when the entry brings its own pid: "a", then "b" with pid 7,
        // then "c" get 1000, 7 and 1002.
        entry.pid = pid++;
        entry.exeFile = maxsdk::wide(p.isObject() ? p["name"].asString() : p.asString());
        if (p.isObject() && p["pid"].isUInt())
            entry.pid = p["pid"].asUInt();
        out.push_back(entry);
    }
    return out;
}

// A saved scene is a file on disk: one the machine lacks is written, as large as the scene says
// (sparse). An existing file is left as it is.
bool writeSceneFile(const Json::Value &file, std::string *error)
{
    if (!file["path"].isString() || file["path"].asString().empty())
        return true;
    // Written as the machine's own file, not through the plug-in's calls (nothing to record).
    const std::filesystem::path path = platform::windowsToHostPath(file["path"].asString());
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored))
        return true;
    // An error here is not looked at, because a folder that could not be made shows up as a failed
    // fopen on the next line.
    std::filesystem::create_directories(path.parent_path(), ignored);
    FILE *f = std::fopen(path.c_str(), "wb");
    const char head[] = "3ds Max scene\n";
    bool ok = f && std::fwrite(head, 1, sizeof(head) - 1, f) == sizeof(head) - 1;
    // A missing size counts as 0, which leaves the file with just its 14-byte head.
    const Json::UInt64 size = file["size"].isUInt64() ? file["size"].asUInt64() : 0;
    // A size of 14 or less would cut into the head, so it is left alone; 1000 extends the file to
    // 1000 bytes without writing the rest. The head may still be in the stream's buffer at this
    // point, and fclose then writes it at the start of the extended file.
    if (ok && size > sizeof(head) - 1)
        ok = ::ftruncate(::fileno(f), static_cast<off_t>(size)) == 0;
    if (f)
        std::fclose(f);
    return ok || fail(error, "cannot write the scene file " + file["path"].asString());
}

} // namespace

MaxHost::MaxHost() = default;

// The plug-in goes first, while the callbacks into this object are still installed, because its
// shutdown code may still use them. Resetting the host afterwards ends their use before the object
// is gone.
MaxHost::~MaxHost()
{
    unloadPlugin();
    win32::resetHost();
}

std::string MaxHost::jsonLine(const Json::Value &value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

// The listener runs with the transcript mutex held, so it must not call transcript() or anything
// else here that takes the lock: std::mutex is not recursive and the call would hang.
void MaxHost::record(const Json::Value &event)
{
    std::lock_guard<std::mutex> lock(m_transcriptMutex);
    m_transcript.push_back(event);
    // The plug-in is in the middle of a call, so the problem is just noted; the next healthy check
    // reports it. Later problems do not replace the first one.
    if (event["kind"].asString() == "unsupported" && m_problem.empty())
        m_problem = "the plug-in made a call this host does not support: " + event["call"].asString() + " (" + event["detail"].asString() + ")";
    if (m_listener)
        m_listener(event);
}

// Returns a copy made under the lock, so the caller can walk it while new events come in.
std::vector<Json::Value> MaxHost::transcript() const
{
    std::lock_guard<std::mutex> lock(m_transcriptMutex);
    return m_transcript;
}

// Meaningful once loadPlugin has stored the version. A plug-in reporting 14000 << 16 has narrow
// strings, one reporting 15000 << 16 wide ones.
bool MaxHost::unicode() const
{
    return m_libVersion >= kFirstUnicodeVersion;
}

int MaxHost::answerBox(unsigned type, const std::wstring &, const std::wstring &)
{
    // The low four bits of the type hold the button set, the higher ones the icon and options. An
    // information box with OK (0x40) masks to 0 and needs no scripted answer, while a yes/no
    // question (0x24) masks to 4 and does.
    if ((type & 0x0F) == MB_OK)
        return IDOK;
    // The box still has to return something to the plug-in, so 0 goes back and the noted problem
    // makes the running step fail at its healthy check.
    if (m_answers.empty()) {
        std::lock_guard<std::mutex> lock(m_transcriptMutex);
        if (m_problem.empty())
            m_problem = "a question box came up that the script does not answer";
        return 0;
    }
    // Answers are used up in the order the script gave them, one for each question box.
    const int answer = answerCode(m_answers.front());
    m_answers.erase(m_answers.begin());
    return answer;
}

// Called from both loadScene and loadPlugin, so the callbacks are in place whichever comes first.
// They capture this object, which therefore has to stay where it is until the host is reset.
void MaxHost::installSeams()
{
    win32::setTraceSink([this](const Json::Value &event) { record(event); });
    win32::setMessageBoxHandler([this](const win32::MessageBoxCall &box) { return answerBox(box.type, box.caption, box.text); });
    win32::setTimeScale(m_timeScale);
    win32::setMainWindow(GetCOREInterface()->GetMAXHWnd(), kMainSmallIcon);
}

// The parts are applied in a fixed order and the first failure ends the call; parts already
// applied are not undone.
bool MaxHost::loadScene(const Json::Value &scene, std::string *error)
{
    installSeams();
    if (!scene.isObject())
        return fail(error, "the scene must be a JSON object");
    if (!seedRegistry(scene["registry"], error))
        return false;
    if (!maxsdk::loadScene(scene, error))
        return false;
    if (!writeSceneFile(scene["file"], error))
        return false;
    if (scene["processes"].isArray()) {
        const std::vector<win32::ProcessEntry> processes = sceneProcesses(scene["processes"]);
        // The list is captured by value, since the lister can be called long after this function
        // and its JSON argument are gone.
        win32::setProcessLister([processes] { return processes; });
    } else {
        // A scene without processes clears the lister, so the list of a scene loaded earlier does
        // not carry over.
        win32::setProcessLister(nullptr);
    }
    const Json::Value &disk = scene["disk"];
    if (disk.isObject()) {
        const std::uint64_t freeBytes = disk["free"].asUInt64();
        // Without a total the disk counts as wholly free: a free value of 1000 is reported as 1000
        // of 1000. The path asked about is ignored, so every folder sees the same numbers.
        const std::uint64_t totalBytes = disk.isMember("total") ? disk["total"].asUInt64() : freeBytes;
        win32::setDiskSpaceOverride([freeBytes, totalBytes](const std::string &, std::uint64_t *f, std::uint64_t *t) {
            *f = freeBytes;
            *t = totalBytes;
            return true;
        });
    } else {
        win32::setDiskSpaceOverride(nullptr);
    }
    return true;
}

bool MaxHost::loadPlugin(const std::string &path, std::string *error)
{
    installSeams();
    if (m_module)
        return fail(error, "a plug-in is loaded already");
    // RTLD_NOW resolves the library's symbols at once, so an unresolved one fails here with a
    // message and not in the middle of a later call. RTLD_LOCAL keeps its exports from serving
    // libraries loaded later.
    m_module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_module)
        return fail(error, std::string("cannot load the plug-in: ") + ::dlerror());
    auto symbol = [this](const char *name) { return ::dlsym(m_module, name); };
    auto dllMain = reinterpret_cast<DllMainFn>(symbol("DllMain"));
    auto description = reinterpret_cast<LibDescriptionFn>(symbol("LibDescription"));
    auto numberClasses = reinterpret_cast<LibNumberClassesFn>(symbol("LibNumberClasses"));
    auto classDesc = reinterpret_cast<LibClassDescFn>(symbol("LibClassDesc"));
    auto version = reinterpret_cast<LibVersionFn>(symbol("LibVersion"));
    auto initialize = reinterpret_cast<LibInitFn>(symbol("LibInitialize"));
    // LibShutdown is checked for presence here and looked up again by unloadPlugin, which does the
    // calling.
    if (!dllMain || !description || !numberClasses || !classDesc || !version || !initialize || !symbol("LibShutdown")) {
        unloadPlugin();
        return fail(error, "the file lacks the exports of a 3ds Max plug-in");
    }
    // dlopen knows nothing of DllMain, so the attach call is made by hand, before any other export
    // is used. The library handle stands in for the HINSTANCE.
    dllMain(reinterpret_cast<HINSTANCE>(m_module), DLL_PROCESS_ATTACH, nullptr);
    m_libVersion = version();
    const int classes = numberClasses();
    // Just the first class is used, however many the plug-in reports.
    m_classDesc = classes > 0 ? classDesc(0) : nullptr;

    Json::Value event;
    event["kind"] = "load";
    event["plugin"] = path;
    event["libVersion"] = hexWord(m_libVersion);
    event["classes"] = classes;
    event["description"] = description() ? Json::Value("set") : Json::Value();
    // The event is recorded before the unload, so the transcript shows what the library reported
    // even though loading fails.
    if (!m_classDesc) {
        record(event);
        unloadPlugin();
        return fail(error, "the plug-in has no class descriptor");
    }
    // The descriptor's strings are read as wide or narrow by the version the plug-in reported, so
    // m_libVersion must be set before this is called. A null pointer becomes a JSON null.
    auto text = [this](const void *p) -> Json::Value {
        if (!p)
            return Json::Value();
        if (unicode())
            return maxsdk::utf8(static_cast<const wchar_t *>(p));
        return maxsdk::utf8(win32::fromAnsi(static_cast<const char *>(p)));
    };
    event["className"] = text(m_classDesc->ClassName());
    event["category"] = text(m_classDesc->Category());
    event["superClassId"] = static_cast<Json::UInt>(m_classDesc->SuperClassID());
    Json::Value id(Json::arrayValue);
    id.append(hexWord(m_classDesc->ClassID().PartA()));
    id.append(hexWord(m_classDesc->ClassID().PartB()));
    event["classId"] = id;
    event["public"] = m_classDesc->IsPublic();
    record(event);

    // This test is what makes the static_cast below valid, as the cast itself checks nothing at
    // run time. It follows the recording, so a refused plug-in still leaves its class data in the
    // transcript.
    if (m_classDesc->SuperClassID() != GUP_CLASS_ID) {
        unloadPlugin();
        return fail(error, "the plug-in is not a global utility plug-in");
    }
    m_plugin = static_cast<GUP *>(m_classDesc->Create(FALSE));
    IActionManager *actions = GetCOREInterface()->GetActionManager();
    for (int i = 0; i < m_classDesc->NumActionTables(); ++i) {
        ActionTable *table = m_classDesc->GetActionTable(i);
        if (!table)
            continue;
        // The host owns the tables from here on; unloadPlugin deletes them.
        m_tables.push_back(table);
        if (actions)
            actions->RegisterActionTable(table);
        Json::Value t;
        t["kind"] = "actiontable";
        t["id"] = hexWord(table->GetId());
        t["name"] = maxsdk::utf8(table->Name());
        Json::Value items(Json::arrayValue);
        for (int k = 0; k < table->Count(); ++k) {
            Json::Value item;
            item["id"] = table->GetActionByIndex(k)->GetId();
            item["text"] = maxsdk::utf8(table->GetActionByIndex(k)->ButtonText());
            items.append(item);
        }
        t["actions"] = items;
        record(t);
    }
    initialize();
    if (!m_plugin) {
        unloadPlugin();
        return fail(error, "the class descriptor created nothing");
    }
    Json::Value start;
    start["kind"] = "started";
    // Start's result is recorded without being judged: loading succeeds whatever it says.
    start["result"] = static_cast<Json::UInt>(m_plugin->Start());
    record(start);
    return true;
}

bool MaxHost::runStep(const Json::Value &step, std::string *error)
{
    if (!step.isObject())
        return fail(error, "a script step must be an object");
    // These steps queue an answer, wait for messages or look at a control. They are no user act
    // that holds the thread, so they get no "held" event.
    if (step.isMember("answer") || step.isMember("pump") || step.isMember("read"))
        return runTimedStep(step, error);
    // How long the plug-in held the host's thread for a user's act (the pump times its messages).
    const auto started = std::chrono::steady_clock::now();
    const bool ok = runTimedStep(step, error);
    Json::Value held;
    held["kind"] = "held";
    // Rounded to one decimal: 12.34 ms becomes 123.4, then 123, then 12.3. The event follows those
    // of the step itself and is recorded even when the step failed.
    held["ms"] = std::round(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count() * 10) / 10;
    for (const char *name : {"action", "type", "focus", "click", "select", "close"}) {
        if (step.isMember(name))
            held["step"] = name;
    }
    record(held);
    return ok;
}

bool MaxHost::runTimedStep(const Json::Value &step, std::string *error)
{
    // Nothing happens to the plug-in yet: the word waits in m_answers until a question box takes
    // it.
    if (step.isMember("answer")) {
        const std::string answer = step["answer"].asString();
        if (!answerCode(answer))
            return fail(error, "unknown answer: " + answer);
        m_answers.push_back(answer);
        return true;
    }
    if (step.isMember("type") || step.isMember("focus") || step.isMember("click") || step.isMember("select")
        || step.isMember("pump") || step.isMember("read") || step.isMember("close"))
        return runDialogStep(step, error);
    if (step.isMember("action")) {
        if (!m_plugin)
            return fail(error, "no plug-in is loaded");
        const int id = step["action"].asInt();
        const ActionTableId table = step.isMember("table") ? step["table"].asUInt() : 0x79D743FE;
        BOOL result = FALSE;
        // The return value says whether the table was active, the BOOL what the action returned.
        // The event keeps them apart: an inactive table gives a null result, and an action
        // returning FALSE gives false and does not fail the step.
        const bool active = maxsdk::executeAction(table, id, &result);
        Json::Value event;
        event["kind"] = "action";
        event["id"] = id;
        event["active"] = active;
        event["result"] = active ? Json::Value(result != FALSE) : Json::Value();
        record(event);
        if (!active)
            return fail(error, "the plug-in's action table is not active");
        // A question without an answer or an unsupported call during the action surfaces here.
        return healthy(error);
    }
    return fail(error, "unknown script step: " + jsonLine(step));
}

bool MaxHost::runDialogStep(const Json::Value &step, std::string *error)
{
    // Handled before the dialog lookup, because messages can be pumped while no dialog is open.
    if (step.isMember("pump")) {
        const int wanted = step["pump"].asInt();
        double longest = 0;
        // The wait is limited to 5000 ms unless the step sets timeoutMs. The outcome is recorded
        // first and then compared, so a pump that falls short still shows its count in the
        // transcript.
        const int got = win32::pumpMessages(wanted, step.isMember("timeoutMs") ? step["timeoutMs"].asInt() : 5000, &longest);
        Json::Value event;
        event["kind"] = "pump";
        event["delivered"] = got;
        event["longestMs"] = std::round(longest * 10) / 10;
        record(event);
        if (got < wanted)
            return fail(error, "the pump delivered " + std::to_string(got) + " of " + std::to_string(wanted) + " messages");
        return healthy(error);
    }
    HWND dialog = win32::newestDialog(step["dialog"].asUInt());
    if (!dialog)
        return fail(error, "no dialog is open for the step " + jsonLine(step));
    // Used by "type" and "select", whose own values are the text and the items. "focus", "click"
    // and "read" carry the control id as their value.
    const int control = step["control"].asInt();
    bool ok = true;
    if (step.isMember("type")) {
        ok = win32::typeText(dialog, control, maxsdk::wide(step["type"].asString()), error);
    } else if (step.isMember("focus")) {
        ok = win32::focusControl(dialog, step["focus"].asInt(), error);
    } else if (step.isMember("click")) {
        ok = win32::clickControl(dialog, step["click"].asInt(), error);
    } else if (step.isMember("select")) {
        std::vector<std::wstring> items;
        for (const Json::Value &item : step["select"])
            items.push_back(maxsdk::wide(item.asString()));
        ok = win32::selectItems(dialog, control, items, error);
    } else if (step.isMember("close")) {
        ok = win32::closeDialog(dialog, error);
    } else {
        // "read" is what remains of the steps runTimedStep sends here. Id 0 reads the whole
        // dialog, another id a single control.
        const int id = step["read"].asInt();
        Json::Value event = id == 0 ? win32::readDialog(dialog) : win32::readControl(dialog, id);
        if (event.isNull())
            return fail(error, "the dialog has no control " + std::to_string(id));
        event["kind"] = "read";
        record(event);
        // JSON values are compared with their types, so a control reading "5" does not match an
        // expected number 5.
        if (step.isMember("expect") && event["text"] != step["expect"])
            return fail(error, "control " + std::to_string(id) + " reads " + jsonLine(event["text"]) + ", not " + jsonLine(step["expect"]));
    }
    // healthy is skipped after a failed step, so the step's own reason in error is not overwritten
    // by m_problem.
    return ok && healthy(error);
}

// Stops at the first failing step, leaving the reason that step stored.
bool MaxHost::runScript(const Json::Value &steps, std::string *error)
{
    if (!steps.isArray())
        return fail(error, "the script must be a JSON list of steps");
    for (const Json::Value &step : steps) {
        if (!runStep(step, error))
            return false;
    }
    // A leftover answer means the plug-in asked less than expected: two "yes" steps with one
    // question box fail here although each step passed.
    if (!m_answers.empty())
        return fail(error, "the script answers a box that never came up");
    return healthy(error);
}

// Nothing here clears m_problem, so once it is set each later check fails with the same first
// reason.
bool MaxHost::healthy(std::string *error) const
{
    std::lock_guard<std::mutex> lock(m_transcriptMutex);
    if (m_problem.empty())
        return true;
    return fail(error, m_problem);
}

// Does nothing without a loaded library, so the failure paths of loadPlugin and the destructor can
// both call it. Whatever runs the plug-in's code has to come before dlclose, which can unmap that
// code.
void MaxHost::unloadPlugin()
{
    if (!m_module)
        return;
    // 3ds Max closes the plug-in's windows before the plug-in goes.
    win32::destroyAllWindows();
    if (m_plugin) {
        m_plugin->Stop();
        // The plug-in frees itself, as it was also created by its own class descriptor.
        m_plugin->DeleteThis();
        m_plugin = nullptr;
    }
    for (ActionTable *table : m_tables)
        delete table;
    m_tables.clear();
    // Looked up anew and tested for null, because loadPlugin also comes here for a library that
    // lacks some of the exports.
    if (auto shutdown = reinterpret_cast<LibInitFn>(::dlsym(m_module, "LibShutdown")))
        shutdown();
    if (auto dllMain = reinterpret_cast<DllMainFn>(::dlsym(m_module, "DllMain")))
        dllMain(reinterpret_cast<HINSTANCE>(m_module), DLL_PROCESS_DETACH, nullptr);
    // The descriptor came from the library, so the pointer must not outlive it.
    m_classDesc = nullptr;
    ::dlclose(m_module);
    // A null handle lets loadPlugin accept another plug-in.
    m_module = nullptr;
    maxsdk::resetScene();
}
