#pragma once
// Loads a plug-in file as 3ds Max does and drives it from a script, recording everything the
// plug-in does. Used by trelvix-host and by the in-process tests.
//
// Loading: seed the registry and the scene, dlopen, DllMain(PROCESS_ATTACH), LibVersion,
// LibNumberClasses, LibClassDesc(0), Create, NumActionTables / GetActionTable(0) (registered as
// 3ds Max registers it), LibInitialize, Start. Unloading: Stop, DeleteThis, LibShutdown,
// DllMain(PROCESS_DETACH), dlclose.
//
// Script steps (a JSON list):
//   {"action": 103}              run an action of the plug-in's table
//   {"answer": "yes"}            the answer to the next question box (yes, no, ok, cancel)
//   {"type": "text", "control": 15}          type into an edit (focus, select all, one key at a time)
//   {"focus": 1024}                          move the focus to a control (0: to the 3ds Max viewport)
//   {"click": 14}                            click a button (a disabled one takes no click)
//   {"select": ["Camera01"], "control": 20}  select exactly these entries of a list box
//   {"close": true}                          the dialog's close button
//   {"pump": 3, "timeoutMs": 5000}           deliver posted messages and due timers, waiting for at
//                                            least 3; "longestMs": the longest one message took
// Every other step but "answer" and "read" is followed by {"kind": "held", "ms": ...}: how long
// the plug-in kept the host's thread.
//   {"read": 43, "expect": "text"}           record a control's state (0: the whole dialog); with
//                                            "expect", a different text fails the run
// Dialog steps act on the newest open dialog ("dialog": a template id picks the newest of those).
// A box with only an OK button is answered OK; a question with no answer waiting fails the run.

#include <json/value.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class ClassDesc;
class GUP;
class ActionTable;

class MaxHost
{
public:
    MaxHost();
    ~MaxHost();
    MaxHost(const MaxHost &) = delete;
    MaxHost &operator=(const MaxHost &) = delete;

    // Every event as it happens; the transcript keeps them too.
    void setEventListener(std::function<void(const Json::Value &)> listener) { m_listener = std::move(listener); }
    // Sleep's time scale while the plug-in runs (1 real time, 0 no waits).
    void setTimeScale(double scale) { m_timeScale = scale; }

    bool loadScene(const Json::Value &scene, std::string *error);
    bool loadPlugin(const std::string &path, std::string *error);
    bool runStep(const Json::Value &step, std::string *error);
    bool runScript(const Json::Value &steps, std::string *error);
    bool runDialogStep(const Json::Value &step, std::string *error);
    bool runTimedStep(const Json::Value &step, std::string *error);
    // True when nothing went wrong that the plug-in's calls could not report (an unanswered
    // question, an unknown call); fills *error with the first such problem.
    bool healthy(std::string *error) const;
    void unloadPlugin();

    // Events come from the plug-in's threads too (its price queries write their log): a copy.
    std::vector<Json::Value> transcript() const;
    unsigned long libVersion() const { return m_libVersion; }
    bool unicode() const;
    ClassDesc *classDesc() const { return m_classDesc; }
    GUP *plugin() const { return m_plugin; }
    void *module() const { return m_module; }

    // One line of JSON, as the transcript is printed.
    static std::string jsonLine(const Json::Value &value);

private:
    void record(const Json::Value &event);
    int answerBox(unsigned type, const std::wstring &caption, const std::wstring &text);
    void installSeams();

    std::function<void(const Json::Value &)> m_listener;
    mutable std::mutex m_transcriptMutex;
    std::vector<Json::Value> m_transcript;
    std::vector<std::string> m_answers;
    std::string m_problem;
    double m_timeScale = 1.0;
    void *m_module = nullptr;
    unsigned long m_libVersion = 0;
    ClassDesc *m_classDesc = nullptr;
    GUP *m_plugin = nullptr;
    std::vector<ActionTable *> m_tables;
};
