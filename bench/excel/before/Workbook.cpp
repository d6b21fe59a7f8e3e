// The workbook reader as it stood before its bounds on lying and overfull workbooks, kept as
// bench_excel_hostile's reference (namespace platformbefore).
// Workbook: format choice by the file's first bytes, the used range and the cell texts shared by
// both readers.
#include "Workbook.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace platformbefore {

namespace {

enum class Format { Unknown, Xlsx, Xls };

Format formatOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Format::Unknown;
    const QByteArray head = f.read(8);
    if (head.startsWith("PK\x03\x04"))
        return Format::Xlsx;
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return Format::Xls;
    return Format::Unknown;
}

} // namespace

bool Workbook::open(const QString &path, const WorkbookLimits &limits)
{
    close();
    const QFileInfo info(path);
    // WPS sheets share the compound-file shape of .xls but not all of its records: refused by name.
    if (info.suffix().compare(QLatin1String("et"), Qt::CaseInsensitive) == 0) {
        m_error = QStringLiteral("%1: .et workbooks are not read").arg(path);
        return false;
    }
    if (!info.isFile()) {
        m_error = QStringLiteral("%1: no such file").arg(path);
        return false;
    }
    if (info.size() > limits.fileBytes) {
        m_error = QStringLiteral("%1: %2 bytes, more than %3").arg(path).arg(info.size()).arg(limits.fileBytes);
        return false;
    }
    Sheet sheet;
    QString why;
    bool ok = false;
    switch (formatOf(path)) {
    case Format::Xlsx:
        ok = readXlsxSheet(path, limits, &sheet, &why);
        break;
    case Format::Xls:
        ok = readXlsSheet(path, limits, &sheet, &why);
        break;
    case Format::Unknown:
        why = QStringLiteral("neither an .xlsx nor an .xls workbook");
        break;
    }
    if (!ok) {
        m_error = QStringLiteral("%1: %2").arg(path, why);
        m_tooManyRows = sheet.tooManyRows;
        return false;
    }
    m_sheetName = sheet.name;
    m_cells = std::move(sheet.cells);
    int top = 0, left = 0, bottom = 0, right = 0;
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
        const int row = int(it.key() >> 32);
        const int column = int(it.key() & 0xFFFFFFFFu);
        if (top == 0 || row < top)
            top = row;
        if (row > bottom)
            bottom = row;
        if (left == 0 || column < left)
            left = column;
        if (column > right)
            right = column;
    }
    if (top > 0)
        m_range = SheetRange{top, left, bottom - top + 1, right - left + 1};
    m_open = true;
    return true;
}

void Workbook::close()
{
    m_open = false;
    m_tooManyRows = false;
    m_error.clear();
    m_sheetName.clear();
    m_cells.clear();
    m_range = SheetRange();
}

bool Workbook::Sheet::takeRow(int row, const WorkbookLimits &limits, QString *error)
{
    top = top == 0 ? row : qMin(top, row);
    bottom = qMax(bottom, row);
    // The span only grows: once past the limit, the whole sheet is.
    if (qint64(bottom) - top + 1 <= limits.rows)
        return true;
    tooManyRows = true;
    *error = QStringLiteral("sheet: its cells span more than %1 rows").arg(limits.rows);
    return false;
}

SheetRange Workbook::usedRange() const
{
    return m_range;
}

QString Workbook::cellText(int row, int column) const
{
    if (row < 1 || column < 1)
        return QString();
    return m_cells.value(workbookCellKey(row, column));
}

QString Workbook::numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString Workbook::dateText(double serial, bool from1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466.0)   // past 9999-12-31
        return numberText(serial);
    qint64 days = qint64(std::floor(serial));
    qint64 seconds = qint64(std::llround((serial - double(days)) * 86400.0));
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    QDate date;
    if (from1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days >= 61 || days == 0) {
        date = QDate(1899, 12, 30).addDays(days);
    } else {
        // Serials 1..60 count from 1900-01-01, with the leap day 1900 never had as 60.
        date = QDate(1899, 12, 31).addDays(qMin<qint64>(days, 59));
    }
    return QDateTime(date, QTime(0, 0).addSecs(int(seconds))).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

} // namespace platformbefore
