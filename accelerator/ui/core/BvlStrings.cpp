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
