// The Maya job import of a 10,000-row, four-column .xlsx (open, shared strings, the sheet streamed
// through the XML reader, every row checked), beside `unzip -p` of the same sheet piped through a
// bare QXmlStreamReader pass, in the same run. Past the rows one commit carries the import is
// refused, and the figure is how soon.
//   bench_excel_import [rows, default 10000] [runs, default 5]

#include "MayaJobImport.h"

#include "BenchFigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <zip.h>

#include <cstdio>
#include <vector>

namespace {

// Shared by the roots of the strings, sheet and workbook parts. The r prefix is there for the r:id
// that ties the workbook's sheet entry to its relationship.
const char kNs[] = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
const char kRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The final 0 passed to zip_source_buffer leaves ownership of the bytes with the caller, so keep
// must live until the archive is closed or discarded.
bool addPart(zip_t *archive, const char *name, const QByteArray &data, std::vector<QByteArray> &keep)
{
    keep.push_back(data);   // libzip reads the buffers when the archive is closed
    zip_source_t *source = zip_source_buffer(archive, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
    return source && zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) >= 0;
}

// A workbook as Excel writes one: shared strings for the texts, numbers for the priority frames.
bool writeWorkbook(const QString &path, int rows)
{
    QByteArray strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst " + QByteArray(kNs) + ">";
    // Cells refer to these strings by position: 0 to 3 are the headers, 4 the layer and 5 the
    // frame range that every row shares. Adding or removing one shifts the indexes written below.
    for (const char *header : {"文件名", "渲染层", "帧数", "优先帧", "masterLayer", "1-100:10"})
        strings += "<si><t>" + QByteArray(header) + "</t></si>";
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet " + QByteArray(kNs) + "><sheetData>";
    sheet += "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
             "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c></row>";
    // Row i lands on sheet row i + 2, below the header, and its scene name is string i + 6, after
    // the six fixed ones. For i = 3 that is row 5, string 9, scene_00003.mb and priority frame 31;
    // the frames run from 1 to 91 and repeat every ten rows.
    for (int i = 0; i < rows; ++i) {
        const QByteArray r = QByteArray::number(i + 2);
        strings += "<si><t>scene_" + QByteArray::number(i).rightJustified(5, '0') + ".mb</t></si>";
        sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + QByteArray::number(i + 6) + "</v></c><c r=\"B" + r
                 + "\" t=\"s\"><v>4</v></c><c r=\"C" + r + "\" t=\"s\"><v>5</v></c><c r=\"D" + r + "\"><v>"
                 + QByteArray::number(1 + 10 * (i % 10)) + "</v></c></row>";
    }
    strings += "</sst>";
    sheet += "</sheetData></worksheet>";
    // The parts form a path for the reader: this one leads to the workbook, whose rId1 is looked
    // up in workbookRels and leads to the sheet. Targets there are relative to xl/.
    const QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"rId1\" Type=\"" + QByteArray(kRel) + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    const QByteArray workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook " + QByteArray(kNs)
                                + "><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray workbookRels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                    "<Relationship Id=\"rId1\" Type=\"" + QByteArray(kRel) + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                                    "<Relationship Id=\"rId2\" Type=\"" + QByteArray(kRel) + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    // Declared outside addPart so that the buffers outlast the zip_close at the end of this
    // function.
    std::vector<QByteArray> keep;
    keep.reserve(8);
    const bool ok = addPart(archive, "_rels/.rels", rels, keep) && addPart(archive, "xl/workbook.xml", workbook, keep)
                    && addPart(archive, "xl/_rels/workbook.xml.rels", workbookRels, keep)
                    && addPart(archive, "xl/sharedStrings.xml", strings, keep)
                    && addPart(archive, "xl/worksheets/sheet1.xml", sheet, keep);
    if (!ok) {
        // Drops the archive without writing it, which also ends its use of the buffers in keep.
        zip_discard(archive);
        return false;
    }
    // libzip does the compressing and writing here, so a full disk, for example, shows up only in
    // this result.
    return zip_close(archive) == 0;
}

// The reference: the sheet unpacked by unzip and read token by token, nothing kept.
qint64 referencePass(const QString &unzip, const QString &path)
{
    QProcess p;
    p.start(unzip, {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet1.xml")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    // Parsing starts after unzip has ended and its whole output is in memory, so the two steps add
    // up in the measured time.
    QXmlStreamReader xml(p.readAllStandardOutput());
    qint64 elements = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            ++elements;
    }
    return xml.hasError() ? -1 : elements;
}

} // namespace

// Exit code 2 means the setup failed (no unzip, or no workbook written), 1 that an import or a
// reference pass failed, and 0 that the figures were printed.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty()) {
        std::fprintf(stderr, "unzip is needed for the reference\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jobs.xlsx"));
    // Written once and outside the timing; every run reads the same file, which goes when dir is
    // destroyed.
    if (!writeWorkbook(path, rows)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return 2;
    }
    std::vector<double> ours;
    std::vector<double> reference;
    // Import and reference take turns within each run, so a change in the machine's load during
    // the bench tends to touch both series.
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        const MayaJobImportResult result = MayaJobImport::importFile(path);
        // The clock is read before the result is checked, so the checks do not count. Nanoseconds
        // divided by 1e6 give milliseconds.
        ours.push_back(double(clock.nsecsElapsed()) / 1e6);
        // A sheet taller than one commit carries is refused: how soon is the figure then.
        const bool refused = rows > MayaJobImport::kMaxRows && !result.ok && result.message == MayaJobImport::tooManyRowsText();
        // Outside a refusal, the row count must match exactly; the header is not among the counted
        // rows.
        if (!refused && (!result.ok || result.rows.size() != rows)) {
            std::fprintf(stderr, "import failed: %s\n", qPrintable(result.message));
            return 1;
        }
        clock.restart();
        if (referencePass(unzip, path) < 0) {
            std::fprintf(stderr, "reference failed\n");
            return 1;
        }
        reference.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("Maya job import, %d rows x 4 columns (.xlsx), median of %d runs\n", rows, runs);
    // Past the limit the two figures measure different work: the import's is the time until it
    // refuses, while the reference still reads the entire sheet.
    benchutil::ratioLine(rows > MayaJobImport::kMaxRows ? "import refused (more rows than a commit carries)"
                                                         : "import (open, read, check every row)",
                         benchutil::median(ours), benchutil::median(reference));
    std::printf("  reference: unzip -p of the sheet through a bare QXmlStreamReader pass\n");
    return 0;
}
