#include "WebDiskListing.h"

#include "CommonFunc.h"
#include "JsonShape.h"
#include "RecordJson.h"
#include "TextShare.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVector>

#include <simdjson.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace webdisklisting {

namespace {

namespace od = simdjson::ondemand;

// Deeper values inside an entry are left to the document reader, whose nesting limit then decides.
constexpr int kDeepest = 64;
// Names a listing's log line gives of the entries it dropped, and how much of each.
constexpr int kNamesLogged = 5;
constexpr int kNameLogged = 200;

bool holdsSeparator(const QString &text)
{
    return text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\'));
}

// An entry whose row would stand for something outside the folder asked for: its name leaves the
// folder or names another level, or (a project disk, whose entries name their own path) the body
// places it below another folder.
bool answersForAnotherFolder(const RecvWebDiskFile_c &file, const Rules &rules)
{
    if (holdsSeparator(file.name) || holdsSeparator(file.suffix) || file.name == QLatin1String(".")
        || file.name == QLatin1String(".."))
        return true;
    // No name: the row's path would be the folder itself.
    if (file.name.isEmpty() && (file.fileOrDir == 1 || file.suffix.isEmpty()))
        return true;
    if (rules.placing != Placing::ProjectDisk || file.path.isEmpty())
        return false;
    const int slash = file.path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 || QStringView(file.path).left(slash) != QStringView(rules.folder);
}

void noteDropped(const RecvWebDiskFile_c &file, Listing &out, bool heldKey = false)
{
    ++out.dropped;
    if (out.droppedNames.size() >= kNamesLogged)
        return;
    QString shown = file.path.isEmpty() ? file.name : file.path;
    if (file.path.isEmpty() && !file.suffix.isEmpty())
        shown += QLatin1Char('.') + file.suffix;
    shown.truncate(kNameLogged);
    if (heldKey)
        shown += QStringLiteral("（id %1，农场%2，与所请求的文件夹或其上级相同）").arg(file.fileId).arg(file.farmID);
    out.droppedNames.append(shown);
}

// Where an entry goes once read, whichever reader read it.
void place(RecvWebDiskFile_c &&file, const Rules &rules, Listing &out)
{
    if (rules.placing == Placing::Read) {
        out.files.append(std::move(file));
        return;
    }
    if (answersForAnotherFolder(file, rules)) {
        noteDropped(file, out);
        return;
    }
    if (rules.byLink)
        file.farmID = rules.linkFarm;
    // Folders are found by id and farm: an entry with the key of the folder asked for or of one
    // above it would take that folder's record, and the folder could no longer be asked for.
    if (file.fileOrDir == 1 && rules.heldFolders.contains(qMakePair(file.fileId, file.farmID))) {
        noteDropped(file, out, true);
        return;
    }
    if (file.fileOrDir == 1 || file.fileOrDir == 0) {
        // The path is the requested folder's and the entry's name, never added to one the body
        // carries (that gave "P1/mapsP1/maps"). The project disk keeps a file without a suffix
        // bare; the online disk writes its dot whatever follows.
        const bool isFolder = file.fileOrDir == 1;
        const bool dotted = !isFolder && (rules.placing != Placing::ProjectDisk || !file.suffix.isEmpty());
        const bool slash = !(isFolder && rules.placing == Placing::OnlineByOrder);
        file.path.truncate(0);   // keeps what the body's own path allocated
        file.path.reserve(rules.folder.size() + 1 + file.name.size() + (dotted ? 1 + file.suffix.size() : 0));
        file.path.append(rules.folder);
        if (slash)
            file.path.append(QLatin1Char('/'));
        file.path.append(file.name);
        if (dotted)
            file.path.append(QLatin1Char('.')).append(file.suffix);
        if (isFolder)
            out.folders.append(SkyDrivePath_c{file.path, file.fileId, file.type, file.farmID});
    }
    out.files.append(std::move(file));
}

struct EntryShares
{
    TextShare hash, orderId, suffix, modifyTime, createTime;

    void share(RecvWebDiskFile_c &file)
    {
        hash.share(file.hash);
        orderId.share(file.orderId);
        suffix.share(file.suffix);
        modifyTime.share(file.modifyTime);
        createTime.share(file.createTime);
    }
};

Listing readByDocument(const QByteArray &body, const Rules &rules)
{
    Listing out;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return out;
    const QJsonArray rows = doc.array();
    out.files.reserve(rows.size());
    EntryShares shares;
    for (const QJsonValue &v : rows) {
        if (!v.isObject() && !rules.nonObjectIsEmpty)
            return Listing();
        RecvWebDiskFile_c file;
        if (!file.readJson(v.toObject()))
            continue;   // names no file
        shares.share(file);
        place(std::move(file), rules, out);
    }
    out.ok = true;
    return out;
}

// A number as the document reader takes it: a literal that is not zero but comes out as zero
// (below the smallest double) is one the document refuses, so it is left to the document.
bool readNumber(od::value &value, od::number &number)
{
    const std::string_view literal = value.raw_json_token();
    if (value.get_number().get(number) != simdjson::SUCCESS)
        return false;
    if (number.get_number_type() != od::number_type::floating_point_number || number.get_double() != 0.0)
        return true;
    for (const char c : literal) {
        if (c == 'e' || c == 'E')
            break;
        if (c >= '1' && c <= '9')
            return false;
    }
    return true;
}

// Reads a value the entry does not keep all the way through, so that a body the document reader
// refuses is never taken here. False for anything simdjson refuses or that nests too deep.
bool consume(od::value value, int depth)
{
    od::json_type type{};
    if (depth > kDeepest || value.type().get(type) != simdjson::SUCCESS)
        return false;
    switch (type) {
    case od::json_type::array: {
        od::array array;
        if (value.get_array().get(array) != simdjson::SUCCESS)
            return false;
        for (auto element : array) {
            od::value inner;
            if (element.get(inner) != simdjson::SUCCESS || !consume(inner, depth + 1))
                return false;
        }
        return true;
    }
    case od::json_type::object: {
        od::object object;
        if (value.get_object().get(object) != simdjson::SUCCESS)
            return false;
        for (auto member : object) {
            std::string_view key;
            od::value inner;
            if (member.unescaped_key().get(key) != simdjson::SUCCESS || member.value().get(inner) != simdjson::SUCCESS
                || !consume(inner, depth + 1))
                return false;
        }
        return true;
    }
    case od::json_type::number: {
        od::number number;
        return readNumber(value, number);
    }
    case od::json_type::string: {
        std::string_view text;
        return value.get_string().get(text) == simdjson::SUCCESS;
    }
    case od::json_type::boolean: {
        bool b = false;
        return value.get_bool().get(b) == simdjson::SUCCESS;
    }
    case od::json_type::null: {
        bool null = false;
        return value.is_null().get(null) == simdjson::SUCCESS && null;
    }
    }
    return false;
}

// A key's last value decides, as in the document: a value of another type leaves the field as a
// new record has it. `convert` turns the string's bytes into the field's text.
template <typename Convert>
bool takeStringAs(od::value value, QString &field, Convert convert)
{
    od::json_type type{};
    if (value.type().get(type) != simdjson::SUCCESS)
        return false;
    if (type != od::json_type::string) {
        field = QString();
        return consume(value, 3);
    }
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS)
        return false;
    field = convert(text);
    return true;
}

bool takeString(od::value value, QString &field)
{
    return takeStringAs(value, field, [](std::string_view text) { return QString::fromUtf8(text.data(), int(text.size())); });
}

// The texts that repeat across a listing (suffixes, times): the entries share one copy of each, so
// a large listing costs an allocation less per entry and text. A handful of recent texts is kept.
class SharedTexts
{
public:
    const QString &text(std::string_view bytes, bool time)
    {
        for (Slot &slot : m_slots) {
            if (slot.used && slot.time == time && slot.bytes == bytes)
                return slot.text;
        }
        Slot &slot = m_slots[m_next];
        m_next = (m_next + 1) % kSlots;
        slot.used = true;
        slot.time = time;
        slot.bytes.assign(bytes.data(), bytes.size());
        slot.text = QString::fromUtf8(bytes.data(), int(bytes.size()));
        if (time) {   // as the record keeps its modification time: without a fraction of the second
            const int dot = slot.text.indexOf(QLatin1Char('.'));
            if (dot >= 0)
                slot.text.truncate(dot);
        }
        return slot.text;
    }

private:
    static constexpr int kSlots = 16;
    struct Slot
    {
        bool used = false;
        bool time = false;
        std::string bytes;
        QString text;
    };
    Slot m_slots[kSlots];
    int m_next = 0;
};

bool takeSharedString(od::value value, QString &field, SharedTexts &shared, bool time)
{
    return takeStringAs(value, field, [&shared, time](std::string_view text) -> const QString & { return shared.text(text, time); });
}

// A number as the document holds it.
bool takeNumberOf(od::value value, RecordJson::Number &n)
{
    od::number number;
    if (!readNumber(value, number))
        return false;
    switch (number.get_number_type()) {
    case od::number_type::signed_integer:
        n = RecordJson::numberOfInteger(number.get_int64());
        return true;
    case od::number_type::unsigned_integer:
        // Above the 64-bit integers the document holds the literal as a double.
        n = RecordJson::numberOfDouble(double(number.get_uint64()));
        return true;
    case od::number_type::floating_point_number:
        n = RecordJson::numberOfDouble(number.get_double());
        return true;
    }
    return false;
}

template <typename T>
bool takeNumber(od::value value, T &field, T fresh)
{
    od::json_type type{};
    if (value.type().get(type) != simdjson::SUCCESS)
        return false;
    if (type != od::json_type::number) {
        field = fresh;
        return consume(value, 3);
    }
    RecordJson::Number n;
    if (!takeNumberOf(value, n))
        return false;
    RecordJson::roundInto(n, field);
    return true;
}

// How an entry's ids were written where they name none, for the log line; empty where they name
// one or were not given. A key's last value decides, as for the fields.
struct IdTexts
{
    QString fileId, uId, farmID;
};

// A value that is no number, read through as consume does, and shown as RecordJson::idText shows it.
bool takeOtherAsText(od::value value, od::json_type type, QString &text)
{
    switch (type) {
    case od::json_type::string: {
        std::string_view bytes;
        if (value.get_string().get(bytes) != simdjson::SUCCESS)
            return false;
        text = RecordJson::idText(QJsonValue(QString::fromUtf8(bytes.data(), int(bytes.size()))));
        return true;
    }
    case od::json_type::boolean: {
        bool b = false;
        if (value.get_bool().get(b) != simdjson::SUCCESS)
            return false;
        text = RecordJson::idText(QJsonValue(b));
        return true;
    }
    case od::json_type::array: text = RecordJson::idText(QJsonValue(QJsonValue::Array)); break;
    case od::json_type::object: text = RecordJson::idText(QJsonValue(QJsonValue::Object)); break;
    default: text = RecordJson::idText(QJsonValue(QJsonValue::Null)); break;
    }
    return consume(value, 3);
}

// An id as RecordJson reads one: anything but an id is none.
template <typename T>
bool takeId(od::value value, T &field, QString &text)
{
    od::json_type type{};
    if (value.type().get(type) != simdjson::SUCCESS)
        return false;
    field = T(RecordJson::kNoId);
    if (type != od::json_type::number)
        return takeOtherAsText(value, type, text);
    RecordJson::Number n;
    if (!takeNumberOf(value, n))
        return false;
    RecordJson::idInto(n, field);
    text = RecordJson::isId(field) ? QString() : RecordJson::idText(n);
    return true;
}

// The record reader's log lines on ids (an entry left out, a reference given that names none),
// told once the reading holds: a body handed over to the document reader is told by it.
struct IdNote
{
    bool leftOut = false;
    QString record;
    QLatin1String key;
    QString text;
};
using IdNotes = QVector<IdNote>;

void tell(const IdNotes &notes)
{
    for (const IdNote &note : notes) {
        if (note.leftOut)
            RecordJson::logLeftOut(note.record, note.key, note.text);
        else
            RecordJson::logNoReference(note.record, note.key, note.text);
    }
}

// False for an entry that names no file.
bool namesAFile(const RecvWebDiskFile_c &file, const IdTexts &texts, IdNotes &notes)
{
    const bool named = RecordJson::isId(file.fileId);
    const bool noUser = !texts.uId.isEmpty() && !RecordJson::isId(file.uId);
    const bool noFarm = !texts.farmID.isEmpty() && !RecordJson::isId(file.farmID);
    if (named && !noUser && !noFarm)
        return true;
    const QString title = file.logTitle();
    if (!named) {
        notes.append({true, title, QLatin1String("fileId"),
                      texts.fileId.isEmpty() ? RecordJson::idText(QJsonValue(QJsonValue::Undefined)) : texts.fileId});
    }
    if (noUser)
        notes.append({false, title, QLatin1String("uId"), texts.uId});
    if (noFarm)
        notes.append({false, title, QLatin1String("farmID"), texts.farmID});
    return named;
}

// The keys RecvWebDiskFile_c::readJson takes, read the same way.
bool takeField(std::string_view key, od::value value, RecvWebDiskFile_c &file, SharedTexts &shared, IdTexts &ids)
{
    static const RecvWebDiskFile_c fresh;
    switch (key.size()) {
    case 3:
        if (key == "uId")
            return takeId(value, file.uId, ids.uId);
        break;
    case 4:
        if (key == "name")
            return takeString(value, file.name);
        if (key == "size")
            return takeNumber(value, file.size, fresh.size);
        if (key == "type")
            return takeNumber(value, file.type, fresh.type);
        if (key == "hash")
            return takeString(value, file.hash);
        if (key == "path")
            return takeString(value, file.path);
        break;
    case 6:
        if (key == "fileId")
            return takeId(value, file.fileId, ids.fileId);
        if (key == "suffix")
            return takeSharedString(value, file.suffix, shared, false);
        if (key == "farmID")
            return takeId(value, file.farmID, ids.farmID);
        break;
    case 7:
        if (key == "orderId")   // an online listing's entries all name the order they belong to
            return takeSharedString(value, file.orderId, shared, false);
        break;
    case 8:
        if (key == "capacity")
            return takeNumber(value, file.capacity, fresh.capacity);
        if (key == "restDays")
            return takeNumber(value, file.restDays, fresh.restDays);
        break;
    case 9:
        if (key == "fileOrDir")
            return takeNumber(value, file.fileOrDir, fresh.fileOrDir);
        if (key == "totalSize")
            return takeNumber(value, file.totalSize, fresh.totalSize);
        if (key == "orderType")
            return takeNumber(value, file.orderType, fresh.orderType);
        break;
    case 10:
        if (key == "modifyTime")
            return takeSharedString(value, file.modifyTime, shared, true);
        if (key == "createTime")
            return takeSharedString(value, file.createTime, shared, false);
        break;
    default:
        break;
    }
    return consume(value, 3);
}

struct Buffers
{
    std::vector<char> padded;
    od::parser parser;
};

// What the reader keeps between listings: a window's buffers, not those of an outsized entry.
constexpr size_t kKeptWindow = size_t(4) << 20;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Where the array's next window ends: the body is cut between entries (at a comma outside any
// string and between the array's own elements) once a window holds `window` bytes, or at the
// array's closing bracket. The cut is only where to split: simdjson reads every byte of each
// window (its comma excepted), so a body the scan misjudges fails there.
struct Cut
{
    size_t end = 0;      // the window is [from, end)
    bool last = false;   // end is the array's closing bracket
    bool ok = false;     // false: the body ends inside the array
};

Cut nextCut(const char *data, size_t size, size_t from, size_t window)
{
    Cut cut;
    int depth = 0;
    for (size_t i = from; i < size; ++i) {
        switch (data[i]) {
        case '"':
            // To the string's closing quote, escapes skipped.
            for (++i; i < size && data[i] != '"'; ++i) {
                if (data[i] == '\\')
                    ++i;
            }
            break;
        case '[':
        case '{':
            ++depth;
            break;
        case ']':
            if (depth == 0) {
                cut.end = i;
                cut.last = true;
                cut.ok = true;
                return cut;
            }
            --depth;
            break;
        case '}':
            if (depth == 0)
                return cut;   // not a body of entries
            --depth;
            break;
        case ',':
            if (depth == 0 && i - from >= window) {
                cut.end = i;
                cut.ok = true;
                return cut;
            }
            break;
        default:
            break;
        }
    }
    return cut;
}

// One window's entries, as an array of its own; false for anything the whole body's reading
// would refuse there.
bool readWindow(const char *data, size_t size, Buffers &buffers, SharedTexts &shared, const Rules &rules, Listing &out,
                IdNotes &notes)
{
    std::vector<char> &padded = buffers.padded;
    od::parser &parser = buffers.parser;
    const size_t length = size + 2;
    // Grown with room to spare: windows differ a little in size, and each growth costs fresh memory.
    if (padded.size() < length + simdjson::SIMDJSON_PADDING)
        padded.resize(length + length / 4 + simdjson::SIMDJSON_PADDING);
    if (parser.capacity() < length && parser.allocate(length + length / 4) != simdjson::SUCCESS)
        return false;
    padded[0] = '[';
    std::memcpy(padded.data() + 1, data, size);
    padded[size + 1] = ']';
    std::memset(padded.data() + length, 0, simdjson::SIMDJSON_PADDING);

    od::document doc;
    od::array rows;
    if (parser.iterate(padded.data(), length, padded.size()).get(doc) != simdjson::SUCCESS
        || doc.get_array().get(rows) != simdjson::SUCCESS)
        return false;
    for (auto row : rows) {
        od::value element;
        od::json_type type{};
        if (row.get(element) != simdjson::SUCCESS || element.type().get(type) != simdjson::SUCCESS)
            return false;
        RecvWebDiskFile_c file;
        IdTexts ids;
        if (type != od::json_type::object) {
            if (!rules.nonObjectIsEmpty || !consume(element, 2))
                return false;
            namesAFile(file, ids, notes);   // an empty entry names no file
            continue;
        }
        od::object entry;
        if (element.get_object().get(entry) != simdjson::SUCCESS)
            return false;
        for (auto member : entry) {
            std::string_view key;
            od::value value;
            if (member.unescaped_key().get(key) != simdjson::SUCCESS || member.value().get(value) != simdjson::SUCCESS
                || !takeField(key, value, file, shared, ids))
                return false;
        }
        if (!namesAFile(file, ids, notes))
            continue;
        file.cutFraction();
        place(std::move(file), rules, out);
    }
    const auto after = doc.current_location();
    return after.error() == simdjson::OUT_OF_BOUNDS;
}

// The body read with simdjson straight into the entries, a window of entries at a time: simdjson
// indexes a whole document before reading it, at about seven bytes per byte, which for a listing
// of tens of megabytes came to several times the body. False when it is not a body this reader
// takes whole (not JSON to simdjson, not an array of objects, nested too deep), which the
// document reader then decides on.
bool readFast(const QByteArray &body, const Rules &rules, Listing &out, size_t window)
{
    const char *data = body.constData();
    const size_t size = size_t(body.size());
    size_t at = 0;
    while (at < size && isSpace(data[at]))
        ++at;
    if (at == size || data[at] != '[')
        return false;
    // Kept per thread: a listing after the first reuses the window's buffers. Those an outsized
    // entry made go with it rather than stay held.
    thread_local Buffers kept;
    Buffers once;
    SharedTexts shared;
    IdNotes notes;
    bool cutBefore = false;
    for (size_t from = at + 1;;) {
        const Cut cut = nextCut(data, size, from, window);
        if (!cut.ok)
            return false;
        const size_t length = cut.end - from;
        // A window of nothing is an empty array only when nothing was cut off before or after it.
        bool blank = true;
        for (size_t i = from; i < cut.end && blank; ++i)
            blank = isSpace(data[i]);
        if (blank && (cutBefore || !cut.last))
            return false;
        if (!blank) {
            Buffers &buffers = length + 2 <= kKeptWindow ? kept : once;
            if (!readWindow(data + from, length, buffers, shared, rules, out, notes))
                return false;
        }
        if (cut.last) {
            // Anything after the array is a body the document refuses.
            for (size_t i = cut.end + 1; i < size; ++i) {
                if (!isSpace(data[i]))
                    return false;
            }
            break;
        }
        cutBefore = true;
        // Half the body read: what a test hangs there sees which thread reads.
        if (from < size / 2 && cut.end + 1 >= size / 2)
            JsonShape::runMiddleElementHook();
        if (rules.stillWanted && !rules.stillWanted()) {
            out = Listing();
            out.stale = true;
            return true;
        }
        from = cut.end + 1;
    }
    tell(notes);
    out.ok = true;
    return true;
}

} // namespace

Listing read(const QByteArray &body, const Rules &rules, size_t windowBytes)
{
    Listing out;
    if (readFast(body, rules, out, windowBytes))
        return out;
    return readByDocument(body, rules);
}

void logDropped(const Listing &listing, const QString &folder)
{
    if (listing.dropped == 0)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("网盘列表中有%1项不属于所请求的文件夹“%2”，已丢弃：%3")
                                   .arg(listing.dropped)
                                   .arg(folder.left(kNameLogged), listing.droppedNames.join(QStringLiteral(", "))));
}

} // namespace webdisklisting
