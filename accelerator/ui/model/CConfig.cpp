/*
 * Fills the list of content types, pairing a display name from the string table with the fixed key
 * for each type.
 */
#include "CConfig.h"

#include "BvlStrings.h"

#include <mutex>

CConfig *CConfig::instance()
{
    static std::mutex lock;
    static CConfig *config = nullptr;
    std::lock_guard<std::mutex> guard(lock);
    if (!config)
        config = new CConfig; // lives until the process ends: the library is never unloaded
    return config;
}

int CConfig::load(const QString &path)
{
    Q_UNUSED(path)
    m_entries.clear();
    const struct
    {
        int id;
        const char *fallback;
        const char *key;
    } types[] = {
        {BvlStringId::ContentVideo, "Video", "video"},
        {BvlStringId::ContentAudio, "Audio", "audio"},
    };
    for (const auto &t : types) {
        bool found = false;
        QString name = LoadResString(t.id, &found);
        // Testing for an empty name is not enough: a missing id returns a failure text, which
        // would otherwise appear as the content type's name.
        if (!found || name.isEmpty())
            name = QString::fromLatin1(t.fallback);
        m_entries.append({name, QString::fromLatin1(t.key)});
    }
    return 0;
}
