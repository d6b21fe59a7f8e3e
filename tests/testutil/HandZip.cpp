/*
 * Builds zip archives byte by byte, so that a test can control what the headers say and have an
 * entry with a very long plain text without holding that text in memory. entry() compresses a
 * head, a body and a tail separately and strings the pieces together, with the body's piece
 * repeated. write() then lays out the entries, the central directory and the end record, and
 * workbookAround() adds the parts that make a sheet a workbook.
 */
#include "HandZip.h"

#include <QFile>

#include <zlib.h>

namespace handzip {

namespace {

QByteArray deflatePiece(const QByteArray &plain, bool last)
{
    z_stream z{};
    // Negative window bits give raw deflate data without the zlib header and checksum, which is
    // the form a zip entry holds.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflate is called once with no loop, so the whole piece has to fit. The 64 spare bytes leave
    // room for the flush marker.
    QByteArray out(int(deflateBound(&z, uLong(plain.size())) + 64), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    z.avail_in = uInt(plain.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    // A full flush leaves no reference into the piece for the next one to use.
    deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return out;
}

quint32 crcOf(const QByteArray &data)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

void put16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

// The low half goes first and put16 writes the low byte first, so 0x04034b50 comes out as 50 4b 03
// 04.
void put32(QByteArray &out, quint32 v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

const char kNs[] = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
const char kRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

} // namespace

// The size and checksum describe the plain text that results from unpacking. A head of 10 bytes, a
// body of 100 repeated 3 times and a tail of 5 give a size of 315. With no repeats the entry is
// just head and tail.
Entry entry(const QByteArray &name, const QByteArray &head, const QByteArray &body, qint64 repeats,
            const QByteArray &tail)
{
    Entry e;
    e.name = name;
    e.deflated = deflatePiece(head, false);
    const QByteArray bodyPiece = deflatePiece(body, false);
    e.deflated.reserve(int(e.deflated.size() + bodyPiece.size() * repeats + tail.size() + 64));
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(head.constData()), uInt(head.size()));
    const uLong bodyCrc = crcOf(body);
    for (qint64 i = 0; i < repeats; ++i) {
        e.deflated += bodyPiece;
        // Combines two checksums from their values and the length of the second text, so the body
        // is read once however often it repeats.
        crc = crc32_combine(crc, bodyCrc, z_off_t(body.size()));
    }
    // Deflated even when the tail is empty, because this piece carries the final block that ends
    // the stream.
    e.deflated += deflatePiece(tail, true);
    crc = crc32_combine(crc, crcOf(tail), z_off_t(tail.size()));
    e.crc = quint32(crc);
    e.size = quint64(head.size()) + quint64(body.size()) * quint64(repeats) + quint64(tail.size());
    return e;
}

// Sizes and offsets are written as 32 bits and the entry count as 16, with no zip64 records, so
// archives have to stay below those limits.
bool write(const QString &path, const QVector<Entry> &entries)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray central;
    quint32 offset = 0;
    for (const Entry &e : entries) {
        // A negative declaredSize means the true size. Any other value goes into both headers in
        // its place, whatever the data unpacks to.
        const quint32 declared = quint32(e.declaredSize >= 0 ? quint64(e.declaredSize) : e.size);
        QByteArray local;
        put32(local, 0x04034b50);
        put16(local, 20);   // version needed
        put16(local, 0);    // flags
        put16(local, 8);    // deflate
        put16(local, 0);    // time
        put16(local, 0x21); // date: 1980-01-01
        put32(local, e.crc);
        put32(local, quint32(e.deflated.size()));
        put32(local, declared);
        put16(local, quint32(e.name.size()));
        put16(local, 0);
        local += e.name;
        if (file.write(local) != local.size() || file.write(e.deflated) != e.deflated.size())
            return false;
        put32(central, 0x02014b50);
        put16(central, 20);   // made by
        put16(central, 20);   // needed
        put16(central, 0);
        put16(central, 8);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, e.crc);
        put32(central, quint32(e.deflated.size()));
        put32(central, declared);
        put16(central, quint32(e.name.size()));
        put16(central, 0);   // extra
        put16(central, 0);   // comment
        put16(central, 0);   // disk
        put16(central, 0);   // internal attributes
        put32(central, 0);   // external attributes
        // Where this entry's local header starts, so it is written before offset moves on. With an
        // 11 byte name the local header takes 30 + 11 bytes, and with 100 bytes of data the second
        // entry starts at 141.
        put32(central, offset);
        central += e.name;
        offset += quint32(local.size() + e.deflated.size());
    }
    QByteArray end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    // The count appears twice: entries on this disk and entries in all, which are equal in a
    // single file.
    put16(end, quint32(entries.size()));
    put16(end, quint32(entries.size()));
    put32(end, quint32(central.size()));
    // After the loop offset is the length of all entries together, which is where the central
    // directory begins.
    put32(end, offset);
    put16(end, 0);
    // The flush is part of the result because a write may only have reached the buffer, and a full
    // disk would show up here.
    return file.write(central) == central.size() && file.write(end) == end.size() && file.flush();
}

// A reader follows the parts in a chain: the package relationships lead to the workbook, its sheet
// names rId1, and the workbook's own relationships resolve that to the sheet, relative to xl/.
QVector<Entry> workbookAround(const Entry &sheet)
{
    const QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"rId1\" Type=\"" + QByteArray(kRel) + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    const QByteArray workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook " + QByteArray(kNs)
                                + "><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray workbookRels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                    "<Relationship Id=\"rId1\" Type=\"" + QByteArray(kRel) + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    // A copy, so the caller's entry keeps its name, while a declaredSize set on it carries over
    // into the workbook.
    Entry named = sheet;
    named.name = "xl/worksheets/sheet1.xml";
    return {entry("_rels/.rels", rels), entry("xl/workbook.xml", workbook), entry("xl/_rels/workbook.xml.rels", workbookRels),
            named};
}

} // namespace handzip
