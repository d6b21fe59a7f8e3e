/*
 * Turns the bytes or text of a profiles document into a DOM tree and gives readers the lookups to
 * walk it. openFile reads the whole file and hands it to openBytes; openBytes and openText differ
 * only in the input they give the stream reader, and both end in the local parse, where the tree
 * is built. A caller checks the Result first, then takes the root from profilesElement and goes
 * down with childElements and attribute. No state is kept between calls.
 */
#include "ProfilesXml.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

const QString ProfilesXml::kProfiles = QStringLiteral("profiles");
const QString ProfilesXml::kProfile = QStringLiteral("profile");
const QString ProfilesXml::kMap = QStringLiteral("map");
const QString ProfilesXml::kTreat = QStringLiteral("treat");
const QString ProfilesXml::kName = QStringLiteral("name");
const QString ProfilesXml::kDescription = QStringLiteral("description");
const QString ProfilesXml::kType = QStringLiteral("type");
const QString ProfilesXml::kTarget = QStringLiteral("target");
const QString ProfilesXml::kRefPath = QStringLiteral("ref-path");
const QString ProfilesXml::kPriority = QStringLiteral("priority");
const QString ProfilesXml::kAccelerate = QStringLiteral("accelerate");
const QString ProfilesXml::kDisabled = QStringLiteral("disabled");
const QString ProfilesXml::kDscp = QStringLiteral("dscp");
const QString ProfilesXml::kProcUse = QStringLiteral("proc-use");
const QString ProfilesXml::kInBw = QStringLiteral("in-bw");
const QString ProfilesXml::kOutBw = QStringLiteral("out-bw");
const QString ProfilesXml::kKindApp = QStringLiteral("app");
const QString ProfilesXml::kKindUrl = QStringLiteral("url");
const QString ProfilesXml::kKindContentType = QStringLiteral("content-type");

namespace {

// The stream reader resolves no external entity (a reference to one is an error) and bounds
// the expansion of internal ones; the DOM is built from it.
ProfilesXml::Result parse(QXmlStreamReader *reader, QDomDocument *doc)
{
    // A new Result already says Ok, so only the failure branch below writes to it.
    ProfilesXml::Result result;
    QString reason;
    int line = 0;
    int column = 0;
    // The false turns namespace processing off: a tag is compared as written, so a prefixed root
    // such as "a:profiles" does not match kProfiles.
    if (!doc->setContent(reader, false, &reason, &line, &column)) {
        *doc = QDomDocument();
        result.status = ProfilesXml::Status::Malformed;
        result.reason = reason;
        result.line = line;
        result.column = column;
    }
    return result;
}

} // namespace

ProfilesXml::Result ProfilesXml::openFile(const QString &path, QDomDocument *doc)
{
    *doc = QDomDocument();
    Result result;
    // Tested before opening, since a failed open alone would report an absent file as Unreadable.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        result.status = Status::Missing;
        result.reason = path.isEmpty() ? QStringLiteral("no path") : QStringLiteral("no such file");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = Status::Unreadable;
        result.reason = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even when a read fails midway. Without this test, a cut-off file
    // would be reported as Malformed.
    if (file.error() != QFileDevice::NoError) {
        result.status = Status::Unreadable;
        result.reason = file.errorString();
        return result;
    }
    // The bytes go on undecoded, so that the XML reader can choose the encoding itself.
    return openBytes(bytes, doc);
}

ProfilesXml::Result ProfilesXml::openBytes(const QByteArray &bytes, QDomDocument *doc)
{
    QXmlStreamReader reader(bytes);
    return parse(&reader, doc);
}

ProfilesXml::Result ProfilesXml::openText(const QString &text, QDomDocument *doc)
{
    QXmlStreamReader reader(text);
    return parse(&reader, doc);
}

QDomElement ProfilesXml::profilesElement(const QDomDocument &doc)
{
    // An empty document has a null root whose tag name is empty, so a failed parse also ends in
    // the null element here.
    const QDomElement root = doc.documentElement();
    return root.tagName() == kProfiles ? root : QDomElement();
}

QList<QDomElement> ProfilesXml::childElements(const QDomNode &parent, const QString &tag)
{
    QList<QDomElement> out;
    // Looks at direct children only: a "map" nested deeper is not returned, and text or comments
    // between the elements are skipped.
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        out.append(e);
    return out;
}

QString ProfilesXml::attribute(const QDomElement &element, const QString &name, bool *present)
{
    // attributeNode is not a const method, so it is called on a temporary handle; the handle
    // refers to the same node and no element is cloned.
    const QDomAttr attr = QDomElement(element).attributeNode(name);
    if (present)
        *present = !attr.isNull();
    return attr.isNull() ? QString() : attr.value();
}

QString ProfilesXml::statusText(Status status)
{
    switch (status) {
    case Status::Ok:
        return QStringLiteral("ok");
    case Status::Missing:
        return QStringLiteral("file missing");
    case Status::Unreadable:
        return QStringLiteral("file unreadable");
    case Status::Malformed:
        return QStringLiteral("not a well-formed XML document");
    }
    return QString();
}
