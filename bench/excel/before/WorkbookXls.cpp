// The workbook reader as it stood before its bounds on lying and overfull workbooks, kept as
// bench_excel_hostile's reference (namespace platformbefore).
// The .xls reader over libfreexl: the first sheet (tab order) with what the library offers.
// Strings, numbers, dates and date-times; booleans and error cells come back empty from it.
#include "Workbook.h"

#include <QFile>
#include <QVector>
#include <QtEndian>

#include <freexl.h>

namespace platformbefore {

namespace {

// Closes the handle on every way out; libfreexl wants a close even after a failed open.
class XlsHandle
{
public:
    ~XlsHandle()
    {
        if (handle)
            freexl_close(handle);
    }
    // freexl_open writes straight into this member, and null means there is nothing to close.
    const void *handle = nullptr;
};

// An empty result makes readXlsSheet skip the cell, so a cell of a type not listed here leaves no
// trace in the sheet.
QString cellTextOf(const FreeXL_CellValue &value)
{
    switch (value.type) {
    case FREEXL_CELL_INT:
        return Workbook::numberText(double(value.value.int_value));
    case FREEXL_CELL_DOUBLE:
        return Workbook::numberText(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(value.value.text_value);
    case FREEXL_CELL_DATE:
        // The library gives a date as text, and midnight is appended so that dates and date-times
        // share one form: 2024-03-05 becomes 2024-03-05T00:00:00.
        return QString::fromUtf8(value.value.text_value) + QStringLiteral("T00:00:00");
    case FREEXL_CELL_DATETIME:
        return QString::fromUtf8(value.value.text_value).replace(QLatin1Char(' '), QLatin1Char('T'));
    case FREEXL_CELL_TIME:
        // A bare time gets day zero of the spreadsheet date count, so 12:30:00 becomes
        // 1899-12-30T12:30:00.
        return QStringLiteral("1899-12-30T") + QString::fromUtf8(value.value.text_value);
    default:
        return QString();
    }
}

} // namespace

// libfreexl keeps a grid of rows x columns values for every sheet it opens, as the sheet's
// DIMENSIONS record declares, whatever the sheet holds; even its metadata pass builds them. So the
// records are summed first, from the compound file's workbook stream, and a file whose grids would
// not fit is refused before libfreexl sees it.
class CompoundFile
{
public:
    explicit CompoundFile(const QByteArray &file) : m_file(file) {}

    // The bytes of the workbook stream ("Workbook", or "Book" before BIFF8); empty when the file
    // cannot be followed.
    QByteArray workbookStream()
    {
        // The header's last field read here, FAT entry 108 at 0x4C + 432, ends at byte 512, so
        // past this test the header reads stay within the file.
        if (m_file.size() < 512 || !m_file.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
            return {};
        const int shift = u16(0x1E);
        const int miniShift = u16(0x20);
        // Shift 9 gives 512-byte sectors and 12 gives 4096. The mini shift must be 6 because
        // miniChain works in fixed 64-byte steps.
        if ((shift != 9 && shift != 12) || miniShift != 6)
            return {};
        m_sectorSize = 1 << shift;
        // Needed before the first chain() call, which follows its links through m_fat.
        if (!readFat())
            return {};
        // The header's directory start is used without a length, so the whole chain is taken.
        const QByteArray directory = chain(u32(0x30), m_sectorSize, -1);
        QByteArray rootStream;
        bool rootRead = false;
        for (int at = 0; at + 128 <= directory.size(); at += 128) {
            const QByteArray entry = directory.mid(at, 128);
            // The stored length is in bytes and counts the closing null: "Book" has 10, and 10 / 2
            // - 1 gives its 4 characters. The cap of 64 is the size of the name field.
            const int nameBytes = qMin<int>(le16(entry, 0x40), 64);
            const QString name = nameBytes >= 2 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(entry.constData()), nameBytes / 2 - 1) : QString();
            const quint32 start = le32(entry, 0x74);
            const qint64 size = le32(entry, 0x78);
            if (entry.at(0x42) == 5 && !rootRead) {   // the root: it holds the mini stream
                rootStream = chain(start, m_sectorSize, size);
                rootRead = true;
            }
            // Type 2 marks a stream. The first match in directory order is returned, whichever of
            // the two names it bears.
            if (entry.at(0x42) != 2 || (name != QLatin1String("Workbook") && name != QLatin1String("Book")))
                continue;
            // Streams shorter than the header's cutoff lie in 64-byte pieces inside the root's
            // stream, the others in ordinary sectors. The short kind therefore needs the root
            // entry to have come earlier in the directory.
            if (size >= qint64(u32(0x38)))
                return chain(start, m_sectorSize, size);
            return miniChain(rootStream, start, size);
        }
        return {};
    }

private:
    quint32 u32(int at) const { return le32(m_file, at); }
    quint16 u16(int at) const { return le16(m_file, at); }
    // A read past the end gives all ones, which is above the 0xFFFFFFFA bound of the chain loops,
    // so a link missing from the file ends a walk like an end mark.
    static quint32 le32(const QByteArray &b, qint64 at) { return at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0xFFFFFFFFu; }
    static quint16 le16(const QByteArray &b, qint64 at) { return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0xFFFF; }
    // The header takes the place of one sector, hence the + 1: with 512-byte sectors, sector 0
    // starts at byte 512 and sector 2 at 1536.
    qint64 offsetOf(quint32 sector) const { return (qint64(sector) + 1) * m_sectorSize; }

    // Gathers the numbers of the FAT's sectors first, 109 from the header and the rest from the
    // DIFAT chain, then joins those sectors into m_fat, where entry n holds the sector that
    // follows sector n.
    bool readFat()
    {
        QVector<quint32> fatSectors;
        for (int i = 0; i < 109; ++i)
            fatSectors << u32(0x4C + 4 * i);
        quint32 difat = u32(0x44);
        // The last word of a DIFAT sector links to the next one, so a 512-byte sector carries 127
        // entries, not 128.
        const int perSector = m_sectorSize / 4 - 1;
        // The hop count is held to the number of sectors in the file, so a chain that loops back
        // on itself still ends.
        for (qint64 hops = 0; difat < 0xFFFFFFFAu && hops < m_file.size() / m_sectorSize; ++hops) {
            for (int i = 0; i < perSector; ++i)
                fatSectors << le32(m_file, offsetOf(difat) + 4 * i);
            difat = le32(m_file, offsetOf(difat) + 4 * perSector);
        }
        const quint32 count = u32(0x2C);
        for (quint32 i = 0; i < count && int(i) < fatSectors.size(); ++i) {
            const qint64 at = offsetOf(fatSectors.at(int(i)));
            // Among the entries that the header counts, a free mark or a sector past the end of
            // the file fails the whole read, since a gap would shift every later m_fat index.
            if (fatSectors.at(int(i)) >= 0xFFFFFFFAu || at + m_sectorSize > m_file.size())
                return false;
            for (int k = 0; k < m_sectorSize / 4; ++k)
                m_fat << le32(m_file, at + 4 * k);
        }
        return !m_fat.isEmpty();
    }

    // A chain of sectors from the file, cut to size (size -1: the whole chain); every hop is
    // bounded by the file's sectors.
    QByteArray chain(quint32 sector, int sectorSize, qint64 size) const
    {
        QByteArray out;
        for (qint64 hops = 0; sector < 0xFFFFFFFAu && (size < 0 || out.size() < size) && hops <= m_fat.size(); ++hops) {
            const qint64 at = offsetOf(sector);
            // A sector number too big for int turns negative in the cast and passes the first
            // test, but its offset then lies far past the end of the file and fails the second.
            if (int(sector) >= m_fat.size() || at + sectorSize > m_file.size())
                return {};
            out += m_file.mid(int(at), sectorSize);
            sector = m_fat.at(int(sector));
        }
        if (size < 0)
            return out;
        // A chain that ends before size gives nothing rather than a shortened stream, and gridsFit
        // turns that into a refusal.
        return out.size() >= size ? out.left(int(size)) : QByteArray();
    }

    // Works on two levels: the mini FAT is itself read as an ordinary chain, and its entries then
    // link 64-byte pieces of miniStream.
    QByteArray miniChain(const QByteArray &miniStream, quint32 sector, qint64 size) const
    {
        const QByteArray miniFatBytes = chain(u32(0x3C), m_sectorSize, qint64(u32(0x40)) * m_sectorSize);
        QByteArray out;
        const qint64 sectors = miniFatBytes.size() / 4;
        for (qint64 hops = 0; sector < 0xFFFFFFFAu && out.size() < size && hops <= sectors; ++hops) {
            // Piece n covers bytes n * 64 to n * 64 + 63, so piece 3 needs a mini stream of at
            // least 256 bytes.
            if (qint64(sector) >= sectors || (qint64(sector) + 1) * 64 > miniStream.size())
                return {};
            out += miniStream.mid(int(sector) * 64, 64);
            sector = le32(miniFatBytes, qint64(sector) * 4);
        }
        return out.size() >= size ? out.left(int(size)) : QByteArray();
    }

    // Held by reference, so the caller's array must outlive this object, as the local array in
    // gridsFit does.
    const QByteArray &m_file;
    int m_sectorSize = 512;
    QVector<quint32> m_fat;
};

bool gridsFit(const QString &path, const WorkbookLimits &limits, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    // At most fileBytes are read. In a longer file, a chain that leads past the cut comes back
    // empty.
    const QByteArray file = f.read(limits.fileBytes);
    f.close();
    const QByteArray stream = CompoundFile(file).workbookStream();
    if (stream.isEmpty()) {
        *error = QStringLiteral("no workbook stream can be followed in it");
        return false;
    }
    constexpr quint16 kDimensions = 0x0200;
    qint64 grid = 0;
    // Each record is a two-byte type, a two-byte length and then its data. The sum runs over the
    // records of all sheets, not just the first one that readXlsSheet reads.
    for (qint64 at = 0; at + 4 <= stream.size();) {
        const quint16 type = qFromLittleEndian<quint16>(stream.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        const char *data = stream.constData() + at + 4;
        // A record that runs past the end stops the scan before its data is touched, and the sum
        // so far decides.
        if (at + 4 + length > stream.size())
            break;
        // The longer layout has four-byte row bounds, the shorter one two-byte bounds, so the end
        // row and column sit at different offsets. Widening to qint64 comes before the product:
        // 70,000 rows by 65,535 columns would overflow 32 bits.
        if (type == kDimensions && length >= 14)
            grid += qint64(qFromLittleEndian<quint32>(data + 4)) * qFromLittleEndian<quint16>(data + 10);
        else if (type == kDimensions && length >= 10)
            grid += qint64(qFromLittleEndian<quint16>(data + 2)) * qFromLittleEndian<quint16>(data + 6);
        // This counts declared cells, blank ones included, whereas the limit in readXlsSheet
        // counts only cells with text.
        if (grid > 2 * limits.cells) {
            *error = QStringLiteral("its sheets span more than %1 cells").arg(2 * limits.cells);
            return false;
        }
        at += 4 + length;
    }
    return true;
}

// On false the sheet may already hold its name and some of the cells, so the caller must not use
// it as a complete result.
bool readXlsSheet(const QString &path, const WorkbookLimits &limits, Workbook::Sheet *sheet, QString *error)
{
    if (!gridsFit(path, limits, error))
        return false;
    const QByteArray local = QFile::encodeName(path);
    XlsHandle xls;
    int rc = freexl_open(local.constData(), &xls.handle);
    if (rc != FREEXL_OK) {
        *error = QStringLiteral("libfreexl cannot read it (code %1)").arg(rc);
        return false;
    }
    unsigned int info = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        *error = QStringLiteral("the workbook is protected by a password");
        return false;
    }
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0) {
        *error = QStringLiteral("the workbook has no sheet");
        return false;
    }
    const char *name = nullptr;
    // A missing name is no failure; the sheet's name is then left as it came in.
    if (freexl_get_worksheet_name(xls.handle, 0, &name) == FREEXL_OK && name)
        sheet->name = QString::fromUtf8(name);
    unsigned int rows = 0;
    unsigned short columns = 0;
    // The order matters: dimensions and cell values are those of the selected sheet.
    if (freexl_select_active_worksheet(xls.handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK) {
        *error = QStringLiteral("the first sheet cannot be read");
        return false;
    }
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(xls.handle, r, c, &value) != FREEXL_OK)
                continue;
            const QString text = cellTextOf(value);
            if (text.isEmpty())
                continue;
            // Tested before the insert, so exactly limits.cells cells are accepted and the next
            // one with text is refused.
            if (sheet->cells.size() >= limits.cells) {
                *error = QStringLiteral("more than %1 cells").arg(limits.cells);
                return false;
            }
            // Rows and columns count from 0 in the library and from 1 in the sheet, so r = 0, c =
            // 0 is stored as row 1, column 1. takeRow runs for each cell with text, so repeatedly
            // for one row and not at all for a blank one.
            if (!sheet->takeRow(int(r) + 1, limits, error))
                return false;
            sheet->cells.insert(workbookCellKey(int(r) + 1, int(c) + 1), text);
        }
    }
    return true;
}

} // namespace platformbefore
