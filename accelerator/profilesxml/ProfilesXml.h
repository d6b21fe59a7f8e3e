#pragma once
// Opening the accelerator's profiles file ("profiles" / "profile" / "map" / "treat"), shared by the
// GUI library's reader and the accelerator program's reader. This layer only parses: each reader
// walks the tree and applies its own acceptance rules.
//
// - A missing file, an unreadable one and a parse error are told apart, so a reader can stay
//   silent for the first and show the last with its line and column.
// - Parsing never fetches anything: a reference to an external entity is a parse error, and the
//   expansion of internal entities is bounded (no "billion laughs").
// - The encoding comes from the byte-order mark or the declaration, as XML says.

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>

class ProfilesXml
{
public:
    // Element, attribute and map-kind names of the format.
    static const QString kProfiles;    // "profiles", the document element
    static const QString kProfile;     // "profile"
    static const QString kMap;         // "map"
    static const QString kTreat;       // "treat"
    static const QString kName;        // "name"
    static const QString kDescription; // "description"
    static const QString kType;        // "type"
    static const QString kTarget;      // "target"
    static const QString kRefPath;     // "ref-path"
    static const QString kPriority;    // "priority"
    static const QString kAccelerate;  // "accelerate"
    static const QString kDisabled;    // "disabled"
    static const QString kDscp;        // "dscp"
    static const QString kProcUse;     // "proc-use"
    static const QString kInBw;        // "in-bw"
    static const QString kOutBw;       // "out-bw"
    static const QString kKindApp;         // "app"
    static const QString kKindUrl;         // "url"
    static const QString kKindContentType; // "content-type"

    enum class Status {
        Ok,
        Missing,    // no file at the path (or an empty path)
        Unreadable, // the file exists but cannot be opened or read
        Malformed,  // not well-formed XML, or a refused entity
    };

    struct Result
    {
        Status status = Status::Ok;
        QString reason; // the parser's or the file system's words; empty when Ok
        int line = 0;   // of a parse error, 1-based; 0 when not known
        int column = 0;
        bool ok() const { return status == Status::Ok; }
    };

    // On failure *doc is left empty (no half-built tree reaches a reader).
    static Result openFile(const QString &path, QDomDocument *doc);
    static Result openBytes(const QByteArray &bytes, QDomDocument *doc);
    static Result openText(const QString &text, QDomDocument *doc);

    // The document element when it is named "profiles" (exact case), else a null element.
    static QDomElement profilesElement(const QDomDocument &doc);

    // Child elements of parent named tag (exact case), in document order.
    static QList<QDomElement> childElements(const QDomNode &parent, const QString &tag);

    // The attribute's text as written (after XML's own normalisation); *present tells an absent
    // attribute from an empty one.
    static QString attribute(const QDomElement &element, const QString &name, bool *present = nullptr);

    // Readable words for a status, for logs and the parse-error box.
    static QString statusText(Status status);
};
