#pragma once
// One list of profiles with the reader and the writer of the profiles file.
//
// Reading accepts what the format allows and drops, one by one and silently, profiles without a
// name and rules whose values are out of range. Writing builds the whole document in memory and
// then replaces the file atomically (temporary file beside it, flushed to disk, renamed over the
// old one), so a crash or a full disk never leaves a truncated file behind.

#include "BvlProfile.h"
#include "BvlTypes.h"
#include "ProfilesXml.h"

#include <functional>

class CProfileHelper
{
public:
    CProfileHelper() = default;
    virtual ~CProfileHelper();

    // Stores path as the list's file, then appends the file's profiles. S_OK when the document
    // element "profiles" was found; E_FAIL (nothing appended) otherwise.
    HRESULT loadFile(const QString &path);
    // The same for a document held in a string; the file path is not touched.
    HRESULT loadXmlText(const QString &text);
    // Writes the whole list to path, or to the stored file path when path is empty.
    HRESULT saveFile(const QString &path = QString()) const;

    // First profile whose name matches, A to Z folded; null for an empty name.
    const BvlProfile *findProfile(const QString &name) const;
    BvlProfile *findProfile(const QString &name);
    // Appends a copy and returns the stored record (stable until that record is removed).
    BvlProfile *addProfile(const BvlProfile &profile);
    // 0 when a profile was removed, 1 when the name is empty or not found.
    int removeProfile(const QString &name);
    void clear();
    // Gives the profile at index another name (no lookup, as the lists enforce no uniqueness).
    void renameAt(int index, const QString &name);

    const QList<BvlProfile> &profiles() const { return m_profiles; }
    bool isEmpty() const { return m_profiles.isEmpty(); }
    int count() const { return m_profiles.size(); }
    QString filePath() const { return m_filePath; }
    // How the last load ended (a missing file and a parse error are told apart for logs).
    ProfilesXml::Result lastLoad() const { return m_lastLoad; }

    // The document as saveFile writes it: BOM, declaration, no whitespace between elements.
    QByteArray toXml() const;

    // Test seam: runs after the new document is written and flushed, before it replaces the
    // old file; returning false abandons the save.
    using BeforeReplaceHook = std::function<bool(const QString &path)>;
    static void setBeforeReplaceHook(BeforeReplaceHook hook);

private:
    HRESULT loadDocument(const QDomDocument &doc);
    void parseProfile(const QDomElement &element);
    static void parseRuleMap(const QDomElement &map, BvlRuleKind kind, QList<BvlProfileRule> *rules);

    QList<BvlProfile> m_profiles; // QList keeps large records on the heap: pointers stay valid
    QString m_filePath;
    ProfilesXml::Result m_lastLoad;
};
