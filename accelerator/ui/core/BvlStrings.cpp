/*
 * Looks up the interface texts by number in a constant table that is scanned from the top for each
 * call. A missing id still yields a visible text, so callers that must tell a miss from a hit have
 * to pass found.
 */
#include "BvlStrings.h"

namespace {

struct StringEntry
{
    int id;
    const char *text; // UTF-8
};

// The grid code asks for many of these ids as bare numbers, so renumbering an entry means changing
// its callers too. The ";;" in 22072 separates the filters of Qt's file dialog and has to stay.
const StringEntry kStrings[] = {
    {BvlStringId::DefaultProfileName, ""},
    {BvlStringId::ContentVideo, "Video"},
    {BvlStringId::ContentAudio, "Audio"},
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
