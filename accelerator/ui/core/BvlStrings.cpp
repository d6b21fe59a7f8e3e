#include "BvlStrings.h"

namespace {

struct StringEntry
{
    int id;
    const char *text; // UTF-8
};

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
    {BvlStringId::ProfileManagerPending, "Profiles are edited here in a coming version."},
};

} // namespace

QString LoadResString(int id, bool *found)
{
    for (const StringEntry &e : kStrings) {
        if (e.id == id) {
            if (found)
                *found = true;
            return QString::fromUtf8(e.text);
        }
    }
    if (found)
        *found = false;
    return QStringLiteral("Load %1 Failed!").arg(id);
}
