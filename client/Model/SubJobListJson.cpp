// The sub-job list reply read straight from its bytes, row by row. Every page of a long job comes
// through here, and building a QJsonDocument first cost more than the rest of the reading (and a
// parser's tape of the whole body eight times its bytes). The fields come out as the QJsonObject
// readers give them; where this parser and Qt's disagree on the bytes (Qt takes some that are not
// JSON, rejects numbers that underflow), Qt's reading decides.

#include "SubJobTable.h"

#include "JsonShape.h"
#include "RecordJson.h"
#include "TextShare.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <simdjson.h>

#include <string_view>

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Qt's parser refuses a number that underflows to 0 (1e-400); this one gives 0.0. A document
// holding any 0.0 is left to Qt.
bool holdsZeroDouble(const element &e)
{
    switch (e.type()) {
    case element_type::DOUBLE: return e.get_double().value_unsafe() == 0.0;
    case element_type::ARRAY: {
        const simdjson::dom::array array = e.get_array().value_unsafe();
        for (const element child : array) {
            if (holdsZeroDouble(child))
                return true;
        }
        return false;
    }
    case element_type::OBJECT: {
        const simdjson::dom::object object = e.get_object().value_unsafe();
        for (const auto field : object) {
            if (holdsZeroDouble(field.value))
                return true;
        }
        return false;
    }
    default: return false;
    }
}

// The levels of e and what it holds (a scalar is one).
int depthOf(const element &e)
{
    int inner = 0;
    switch (e.type()) {
    case element_type::ARRAY: {
        const simdjson::dom::array array = e.get_array().value_unsafe();
        for (const element child : array)
            inner = qMax(inner, depthOf(child));
        return inner + 1;
    }
    case element_type::OBJECT: {
        const simdjson::dom::object object = e.get_object().value_unsafe();
        for (const auto field : object)
            inner = qMax(inner, depthOf(field.value));
        return inner + 1;
    }
    default: return 1;
    }
}

// The framework's parser refuses more levels than this in one document.
constexpr int kQtMaxNesting = 1024;

bool numberOf(const element &e, RecordJson::Number &n)
{
    switch (e.type()) {
    case element_type::INT64: n = RecordJson::numberOfInteger(e.get_int64().value_unsafe()); return true;
    // Qt keeps an integer above 2^63 - 1 as a double.
    case element_type::UINT64: n = RecordJson::numberOfDouble(double(e.get_uint64().value_unsafe())); return true;
    case element_type::DOUBLE: n = RecordJson::numberOfDouble(e.get_double().value_unsafe()); return true;
    default: return false;
    }
}

void readString(const element *e, QString &field)
{
    if (!e || e->type() != element_type::STRING)
        return;
    const std::string_view text = e->get_string().value_unsafe();
    field = QString::fromUtf8(text.data(), int(text.size()));
}

template <typename T>
void readRounded(const element *e, T &field)
{
    RecordJson::Number n;
    if (e && numberOf(*e, n))
        RecordJson::roundInto(n, field);
}

// The rows left out for want of an id, told once the reading by parts holds: a body it leaves to
// the whole-body reading is told there.
struct LeftOut_c
{
    QLatin1String key;
    QString text;
};
using LeftOuts = QVector<LeftOut_c>;

// As RecordJson::readOwnId: false, noted, when the value names no id.
bool readOwnId(const element *e, qint64 &field, const char *key, LeftOuts &leftOut)
{
    RecordJson::Number n;
    QString text;
    if (!e) {
        text = RecordJson::idText(QJsonValue(QJsonValue::Undefined));
    } else if (numberOf(*e, n)) {
        RecordJson::idInto(n, field);
        if (RecordJson::isId(field))
            return true;
        text = RecordJson::idText(n);
    } else if (e->type() == element_type::STRING) {
        const std::string_view bytes = e->get_string().value_unsafe();
        text = RecordJson::idText(QJsonValue(QString::fromUtf8(bytes.data(), int(bytes.size()))));
    } else if (e->type() == element_type::BOOL) {
        text = RecordJson::idText(QJsonValue(e->get_bool().value_unsafe()));
    } else {
        const element_type type = e->type();
        text = RecordJson::idText(QJsonValue(type == element_type::ARRAY    ? QJsonValue::Array
                                             : type == element_type::OBJECT ? QJsonValue::Object
                                                                            : QJsonValue::Null));
    }
    field = RecordJson::kNoId;
    leftOut.append({QLatin1String(key), text});
    return false;
}

template <typename T>
void readWhole(const element *e, T &field)
{
    RecordJson::Number n;
    if (e && numberOf(*e, n))
        RecordJson::wholeInto(n, field);
}

// The keys of a row, in the order of RecvOrderSubJob_c::readJson.
enum RowKey { Xh, Id, JobId, FrameCount, FrameFrom, FrameTo, FrameStep, Status, StatusText, Seconds, StartTime,
              EndTime, Camera, MayaLayer, IpAddr, DownloadState, OrderNum, OrderName, RowKeyCount };
constexpr std::string_view kRowKeys[RowKeyCount] = {"xh", "id", "job_id", "frame_count", "frame_from", "frame_to",
    "frame_step", "status", "status_text", "seconds", "start_time", "end_time", "camera", "maya_layer", "ip_addr",
    "download_state", "orderNum", "orderName"};

// One a text field of a row: the rows of a page repeat their cameras, states and order.
struct RowShares
{
    TextShare texts[RowKeyCount];

    void share(RecvOrderSubJob_c &job)
    {
        texts[Xh].share(job.xh);
        texts[StatusText].share(job.status_text);
        texts[StartTime].share(job.start_time);
        texts[EndTime].share(job.end_time);
        texts[Camera].share(job.camera);
        texts[MayaLayer].share(job.maya_layer);
        texts[IpAddr].share(job.ip_addr);
        texts[DownloadState].share(job.download_state);
        texts[OrderNum].share(job.orderNum);
        texts[OrderName].share(job.orderName);
    }
};

// As RecvOrderSubJob_c::readJson, false for a row left out; of a key given twice the last counts,
// as in a QJsonObject.
bool readRow(const element &e, RecvOrderSubJob_c &job, LeftOuts &leftOut)
{
    if (e.type() != element_type::OBJECT)
        return readOwnId(nullptr, job.id, "id", leftOut);
    element values[RowKeyCount];
    const element *found[RowKeyCount] = {};
    const simdjson::dom::object object = e.get_object().value_unsafe();
    for (const auto field : object) {
        for (int k = 0; k < RowKeyCount; ++k) {
            if (field.key == kRowKeys[k]) {
                values[k] = field.value;
                found[k] = &values[k];
                break;
            }
        }
    }
    readString(found[Xh], job.xh);
    if (!readOwnId(found[Id], job.id, "id", leftOut) || !readOwnId(found[JobId], job.job_id, "job_id", leftOut))
        return false;
    readRounded(found[FrameCount], job.frame_count);
    readRounded(found[FrameFrom], job.frame_from);
    readRounded(found[FrameTo], job.frame_to);
    qint64 step = job.frame_step;
    readRounded(found[FrameStep], step);
    job.frame_step = int(quint32(quint64(step)));  // the low 32 bits
    readWhole(found[Status], job.status);
    readString(found[StatusText], job.status_text);
    readRounded(found[Seconds], job.seconds);
    readString(found[StartTime], job.start_time);
    readString(found[EndTime], job.end_time);
    readString(found[Camera], job.camera);
    readString(found[MayaLayer], job.maya_layer);
    readString(found[IpAddr], job.ip_addr);
    readString(found[DownloadState], job.download_state);
    readString(found[OrderNum], job.orderNum);
    readString(found[OrderName], job.orderName);
    return true;
}

} // namespace

// A page read member by member from where JsonShape found them, each row parsed on its own: the
// body is never built whole (a parser's tape of a 28 MB page took eight times its bytes). The
// shape check already took the bytes as the framework's parser does. False when a part is one the
// whole-body reading must decide.
bool SubJobTable::readListByParts(const QByteArray &body, SubJobListReply_c *reply, QList<RecvOrderSubJob_c> *rows, bool *hasRows)
{
    QVector<JsonShape::Member> members;
    if (!JsonShape::scanObject(body, &members))
        return false;
    const auto part = [&body](const JsonShape::Member &m) {
        return QByteArray::fromRawData(body.constData() + m.valueStart, m.valueLength);
    };
    // The paging values through the framework's own reading, the last of a key given twice.
    QVector<JsonShape::Member> pagingMembers;
    int rowsAt = -1;
    for (int i = 0; i < members.size(); ++i) {
        const QString name = JsonShape::memberName(members.at(i));
        if (name == QLatin1String("rows")) {
            rowsAt = i;
            continue;
        }
        // Every other value is the framework's to judge (a number it refuses, nesting beyond its
        // bound), at the level it has in the body.
        QJsonParseError error{};
        QJsonDocument::fromJson("[" + part(members.at(i)) + "]", &error);
        if (error.error != QJsonParseError::NoError)
            return false;
        if (name == QLatin1String("targetId") || name == QLatin1String("page") || name == QLatin1String("total"))
            pagingMembers.append(members.at(i));
    }
    QJsonObject paging;
    if (!RecordJson::readMembers(body, pagingMembers, &paging))
        return false;
    *hasRows = rowsAt >= 0;
    QList<RecvOrderSubJob_c> read;
    LeftOuts leftOut;
    if (rowsAt >= 0 && body.at(members.at(rowsAt).valueStart) == '[') {
        const QByteArray list = part(members.at(rowsAt));
        QVector<JsonShape::Member> elements;
        JsonShape::scanArray(list, &elements);
        read.reserve(elements.size());
        thread_local simdjson::dom::parser parser;
        RowShares shares;
        for (int i = 0; i < elements.size(); ++i) {
            const JsonShape::Member &e = elements.at(i);
            JsonShape::atElement(i, elements.size());
            element row;
            // A row sits two levels down (the body, its rows).
            if (parser.parse(list.constData() + e.valueStart, size_t(e.valueLength)).get(row) || holdsZeroDouble(row)
                || depthOf(row) + 2 > kQtMaxNesting)
                return false;
            RecvOrderSubJob_c job;
            if (!readRow(row, job, leftOut))
                continue;
            read.append(std::move(job));
            shares.share(read.last());
        }
    }
    for (const LeftOut_c &row : qAsConst(leftOut))
        RecordJson::logLeftOut(RecvOrderSubJob_c::logName(), row.key, row.text);
    readPaging(paging, reply);
    rows->swap(read);
    return true;
}

bool SubJobTable::readListBody(const QByteArray &body, SubJobListReply_c *reply, QList<RecvOrderSubJob_c> *rows,
                               bool *hasRows)
{
    if (readListByParts(body, reply, rows, hasRows))
        return true;
    // What the parts leave open (bytes outside JSON that the framework takes, a number it refuses
    // inside a row) the framework's reading of the whole body decides.
    QJsonParseError error{};
    const QJsonDocument qtDoc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !qtDoc.isObject())
        return false;
    const QJsonObject obj = qtDoc.object();
    readPaging(obj, reply);
    *rows = readRows(obj, hasRows);
    return true;
}
