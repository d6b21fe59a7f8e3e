#pragma once
// The requests the client sends for the demo order's sub-jobs, written out by hand: the request
// header (magic, length = 20 + body, sequence number, type 0, check value, module, command; all
// big-endian words) and the body in the key order the compact writer gives. The sequence number
// differs from run to run: goldenRequest puts the one a frame carried in its place.

#include <QByteArray>

namespace subjobgolden {

// Choosing the demo order: its first page, no sort column, ascending...
constexpr char kPageBody[] = R"({"desc":"asc","onOrOff":0,"page":1,"pageSize":30,"targetId":"-1","trans_id":"DD20240301001"})";
constexpr char kPageHeader[] = "11121314" "00000070" "%SN%" "00000000" "0b1ee571" "00000001" "00000004";
// ...then the frame statistics of the order.
constexpr char kStatisticsBody[] = R"({"onOrOff":0,"targetId":"-1","trans_id":"DD20240301001"})";
constexpr char kStatisticsHeader[] = "11121314" "0000004c" "%SN%" "00000000" "5c4c1c54" "00000001" "0000000a";
// The second page from the panel's arrow: no column sorted, so no direction either.
constexpr char kPage2Body[] = R"({"onOrOff":0,"page":2,"pageSize":30,"targetId":"-1","trans_id":"DD20240301001"})";
constexpr char kPage2Header[] = "11121314" "00000063" "%SN%" "00000000" "d94d32ac" "00000001" "00000004";
// The preview of the 34th sub-job (rendering), every digit of the ids.
constexpr char kPreviewBody[] = R"({"job_id":8000000000001,"orderNum":"DD20240301001","sub_job_id":4000000033,"targetId":"-1"})";
constexpr char kPreviewHeader[] = "11121314" "0000006f" "%SN%" "00000000" "ddeca7a6" "00000001" "00000005";

// The frame as golden bytes, with sn in its place.
inline QByteArray goldenRequest(const char *headerHex, const char *body, int sn)
{
    QByteArray hex(headerHex);
    hex.replace("%SN%", QByteArray::number(sn, 16).rightJustified(8, '0'));
    return QByteArray::fromHex(hex) + QByteArray(body);
}

} // namespace subjobgolden
