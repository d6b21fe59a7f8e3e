/*
 * Holds the library's texts in one constant table and finds them by number. LoadResString walks
 * the table from the top and returns the first entry with the wanted id, converted from UTF-8, or
 * builds a failure text that names the id. Nothing here changes at run time, so lookups share only
 * constant data. Some ids are named in BvlStringId and others stand as plain numbers, but both
 * kinds live in the same number space.
 */
#include "BvlStrings.h"

namespace {

// The text points at a string literal, which lasts for the whole run, so an entry owns nothing and
// needs no clean-up.
struct StringEntry
{
    int id;
    const char *text; // UTF-8
};

// The order of the entries does not matter to a lookup, and the ids are not sorted, so a binary
// search would fail here. An id must stay unique, because a second entry with the same number
// would never be reached. The tips for a switch come in pairs: 22098 is the text for off and 22098
// + 1 = 22099 the text for on.
const StringEntry kStrings[] = {
    {BvlStringId::DefaultProfileName, ""},
    {BvlStringId::ContentVideo, "Video"},
    {BvlStringId::ContentAudio, "Audio"},
    {BvlStringId::PolicyProfileCaption, "Policy"},
    {BvlStringId::HomeTitle, "Velocast"},
    {BvlStringId::TitleError, "Error"},
    {BvlStringId::TitleQuestion, "Question"},
    {BvlStringId::TitleWarning, "Warning"},
    {BvlStringId::NameEmpty, "Please enter a name."},
    {BvlStringId::NameExists, "A profile of this name exists already. Please choose another name."},
    {BvlStringId::ManageTip, "Manage the profiles"},
    {BvlStringId::PrioritizationTipOff, "Prioritization is off: click to turn it on"},
    {BvlStringId::PrioritizationTipOff + 1, "Prioritization is on: click to turn it off"},
    {BvlStringId::TeamingTipOff, "Teaming is off: click to turn it on"},
    {BvlStringId::TeamingTipOff + 1, "Teaming is on: click to turn it off"},
    {BvlStringId::TeamingProfile0, "Automatic"},
    {BvlStringId::TeamingProfile1, "Broadband lines only"},
    {BvlStringId::TeamingProfile2, "Best route"},
    {BvlStringId::ProfileCaption, "Profile"},
    {BvlStringId::ButtonOk, "OK"},
    {BvlStringId::ButtonCancel, "Cancel"},
    {BvlStringId::ButtonYes, "Yes"},
    {BvlStringId::ButtonNo, "No"},
    {BvlStringId::ButtonClose, "Close"},
    {BvlStringId::GroupPrioritization, "Prioritization"},
    {BvlStringId::GroupTeaming, "Teaming"},
    {BvlStringId::TeamingModeCaption, "Teaming profile"},
    {BvlStringId::RateInCaption, "\u2193"},
    {BvlStringId::RateOutCaption, "\u2191"},
    {BvlStringId::ProfileManagerTitle, "Profiles"},
    // The profile manager's rule grids.
    {22005, "Enabled"},
    {22006, "Priority"},
    {22013, "The DSCP value must be a whole number from 0 to 63."},
    {22014, "The limit must be a whole number from 0 to 100."},
    {22035, "Program"},
    {22038, "Web address"},
    {22044, "Content type"},
    {22054, "Highest"},
    {22056, "High"},
    {22058, "Normal"},
    {22060, "Low"},
    {22062, "Enter a host name such as www.example.com (one or two dots, no spaces or slashes)."},
    {22064, "This program, address or content type already has a rule in this profile."},
    {22070, "Browse..."},
    {22072, "Programs (*.exe *);;All files (*)"},
    {22074, "The chosen file is not a program."},
    {22116, "CPU"},
    {22117, "Assured Forwarding"},
    {22119, "Class Selector"},
    {22121, "Out %"},
    {22122, "In %"},
    {22125, "Program"},
    {22126, "Web address"},
    {22127, "Content type"},
    // The profile manager.
    {22008, "Delete this profile?"},
    {22047, "Profile name"},
    {22066, "The rules of this profile were changed. Save the changes?"},
    {22068, "The profiles could not be saved"},
    {22105, "Profile manager"},
    {BvlStringId::ManagerNew, "New"},
    {BvlStringId::ManagerSave, "Save"},
    {BvlStringId::ManagerCopy, "Copy"},
    {BvlStringId::ManagerDelete, "Delete"},
    {BvlStringId::ManagerRename, "Rename"},
    {BvlStringId::ManagerTabPrograms, "Programs"},
    {BvlStringId::ManagerTabAddresses, "Web addresses"},
    {BvlStringId::ManagerTabContent, "Content types"},
    {BvlStringId::ManagerProfileLabel, "Profile"},
    {BvlStringId::ManagerDescriptionLabel, "Description"},
    {BvlStringId::ManagerAddProgram, "Add a program rule"},
    {BvlStringId::ManagerAddAddress, "Add a web address rule"},
    {BvlStringId::ManagerAddContent, "Add the video and audio rules"},
};

} // namespace

// A missing id does not give an empty string: an id of 5 returns "Load 5 Failed!". A caller that
// wants its own fallback therefore has to pass found and test it, as CConfig::load does.
QString LoadResString(int id, bool *found)
{
    for (const StringEntry &e : kStrings) {
        if (e.id == id) {
            // found is optional, so it is checked before each write.
            if (found)
                *found = true;
            return QString::fromUtf8(e.text);
        }
    }
    if (found)
        *found = false;
    return QStringLiteral("Load %1 Failed!").arg(id);
}
