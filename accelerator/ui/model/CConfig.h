#pragma once
// The content-type catalogue: the content types a content-type rule may name.

#include <QList>
#include <QString>

class CConfig
{
public:
    struct Entry
    {
        QString displayName;
        QString key; // "video" or "audio"
    };

    static CConfig *instance();

    // Fills the catalogue; the path names no file that is read. Returns 0. A second call (a
    // second BVL_Init) replaces the entries instead of listing every content type twice.
    int load(const QString &path);

    const QList<Entry> &entries() const { return m_entries; }

private:
    CConfig() = default;
    QList<Entry> m_entries;
};
