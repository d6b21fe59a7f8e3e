#pragma once
// The library's string table. A missing id gives "Load <id> Failed!".

#include <QString>

// found (when given) tells whether the id is in the table.
QString LoadResString(int id, bool *found = nullptr);

namespace BvlStringId {
constexpr int DefaultProfileName = 1079; // display name of the first default profile; empty: keep the file's
constexpr int ContentVideo = 22091;
constexpr int ContentAudio = 22092;
constexpr int PolicyProfileCaption = 22003;
constexpr int HomeTitle = 22004;
constexpr int TitleError = 22007;
constexpr int TitleQuestion = 22009;
constexpr int TitleWarning = 22012;
constexpr int NameEmpty = 22049;
constexpr int NameExists = 22052;
constexpr int ManageTip = 22097;
constexpr int PrioritizationTipOff = 22098; // + 1: on
constexpr int TeamingTipOff = 22100;        // + 1: on
constexpr int TeamingProfile2 = 22107;
constexpr int TeamingProfile1 = 22108;
constexpr int TeamingProfile0 = 22109;
constexpr int ProfileCaption = 22123;
// Texts of the library's own window layouts.
constexpr int ButtonOk = 22901;
constexpr int ButtonCancel = 22902;
constexpr int ButtonYes = 22903;
constexpr int ButtonNo = 22904;
constexpr int ButtonClose = 22905;
constexpr int GroupPrioritization = 22906;
constexpr int GroupTeaming = 22907;
constexpr int TeamingModeCaption = 22908;
constexpr int RateInCaption = 22909;
constexpr int RateOutCaption = 22910;
constexpr int ProfileManagerTitle = 22911;
// The profile manager's layout.
constexpr int ManagerNew = 22930;
constexpr int ManagerSave = 22931;
constexpr int ManagerCopy = 22932;
constexpr int ManagerDelete = 22933;
constexpr int ManagerRename = 22934;
constexpr int ManagerTabPrograms = 22935;
constexpr int ManagerTabAddresses = 22936;
constexpr int ManagerTabContent = 22937;
constexpr int ManagerProfileLabel = 22938;
constexpr int ManagerDescriptionLabel = 22939;
constexpr int ManagerAddProgram = 22940;
constexpr int ManagerAddAddress = 22941;
constexpr int ManagerAddContent = 22942;
} // namespace BvlStringId
