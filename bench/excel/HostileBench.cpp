// Hostile workbooks refused: .xlsx files whose sheet lies about its size (0.1, 1.5, 2.6 and 10 MB
// of file, job rows repeated far past what the headers claim), a sheet nested a million elements
// deep, and, told truly, 10 MB of repeated job rows (each copy a row again). Ours is the reader of
// the tree, the reference the reader as it stood before (bench/excel/before), on the same files
// in the same run; each line also says why each refused. Goal: every lying workbook up to 10 MB
// refused within 2 s.
// Each case has our verdict: refused for its reason, with the message the user is told, after
// inflating no more than the small parts and the sheet's first chunk. A wrong verdict, or a case
// the reference did not read, exits 1.
// The reference reads a lying 10 MB file for half a minute and more: a third argument leaves it
// out of files larger than that many MB (the smallest case, 0.1 MB, always has it).
//   bench_excel_hostile [runs, default 3] [reference runs, default 1] [reference's largest MB]

#include "HandZip.h"
#include "MayaJobImport.h"
#include "Workbook.h"
#include "before/Workbook.h"

#include "BenchFigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                         "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                         "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>文件名</t></is></c></row>";
const QByteArray kTail = "</sheetData></worksheet>";
const QByteArray kJobRow = "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>shots/scene_2.mb</t></is></c>"
                           "<c r=\"C2\" t=\"inlineStr\"><is><t>1-100</t></is></c><c r=\"D2\"><v>3</v></c></row>";

const QString kSizesLie = QStringLiteral("所选的Excel文件已损坏：其中的内容比文件自身记录的大小更多，无法导入！");
const QString kBeyondSheet =
    QStringLiteral("所选的Excel文件中的内容超出了表格所能容纳的范围（单元格的数量或长度、嵌套的层数或解压后的大小），无法导入！");
// What ours may inflate of a refused file: its small parts and the sheet's first 64 KiB chunk.
constexpr qint64 kRefusedInflates = 128 * 1024;

struct Case
{
    QByteArray name;
    QString path;
    platform::Workbook::Refusal refusal;   // our verdict
    QString why;                           // in our reader's error
    QString message;                       // what the import tells the user
};

// Our verdict on one case: empty when it is the expected one, else what differs.
QString verdictFault(const Case &c, const platform::Workbook &book, bool opened, const MayaJobImportResult &result,
                     const platform::WorkbookWork &work)
{
    QStringList faults;
    if (opened || book.refusal() != c.refusal)
        faults << QStringLiteral("refusal %1, wanted %2").arg(int(book.refusal())).arg(int(c.refusal));
    if (!book.errorText().contains(c.why))
        faults << QStringLiteral("error without \"%1\"").arg(c.why);
    if (result.ok || result.message != c.message)
        faults << QStringLiteral("told \"%1\"").arg(result.message);
    if (work.inflatedBytes > kRefusedInflates)
        faults << QStringLiteral("inflated %1 bytes, more than %2").arg(work.inflatedBytes).arg(kRefusedInflates);
    return faults.join(QStringLiteral("; "));
}

// A sheet of about fileBytes repeating body; declared: the size its headers claim (-1: the truth).
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &body, qint64 fileBytes,
              const QByteArray &tail, qint64 declared)
{
    const qint64 piece = handzip::entry("x", QByteArray(), body, 1, QByteArray()).deflated.size();
    handzip::Entry sheet = handzip::entry("sheet", kHead, body, std::max<qint64>(1, fileBytes / piece), tail + kTail);
    sheet.declaredSize = declared;
    const QString path = dir.filePath(name);
    return handzip::write(path, handzip::workbookAround(sheet)) ? path : QString();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int referenceRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const double referenceMaxMB = argc > 3 ? std::atof(argv[3]) : 1e9;
    QLoggingCategory::setFilterRules(QStringLiteral("korvane.mayaimport=false"));
    QTemporaryDir dir;
    const qint64 oneRow = kHead.size() + kJobRow.size() + kTail.size();
    const QByteArray rows = kJobRow.repeated(4000);
    using R = platform::Workbook::Refusal;
    const QString lies = QStringLiteral("sheet1.xml gives more than the");
    std::vector<Case> cases = {
        {"lying, 0.1 MB", write(dir, QStringLiteral("lying01.xlsx"), rows, 100000, QByteArray(), oneRow), R::SizesLie, lies,
         kSizesLie},
        {"lying, 1.5 MB", write(dir, QStringLiteral("lying15.xlsx"), rows, 1500000, QByteArray(), oneRow), R::SizesLie, lies,
         kSizesLie},
        {"lying, 2.6 MB", write(dir, QStringLiteral("lying26.xlsx"), rows, 2600000, QByteArray(), oneRow), R::SizesLie, lies,
         kSizesLie},
        {"lying, 10 MB", write(dir, QStringLiteral("lying100.xlsx"), rows, 10000000, QByteArray(), oneRow), R::SizesLie, lies,
         kSizesLie},
        {"nested 1,000,000 deep", dir.filePath(QStringLiteral("nested.xlsx")), R::BeyondSheet,
         QStringLiteral("nests elements more than 64 deep"), kBeyondSheet},
        // Its directory tells the truth, so it is refused by its sheet's size before any inflating.
        {"told truly, 10 MB of a row again", write(dir, QStringLiteral("truly.xlsx"), rows, 10000000, QByteArray(), -1),
         R::BeyondSheet, QStringLiteral("bytes, more than 268435456"), kBeyondSheet},
    };
    // The nested sheet: a million opening tags, not one piece repeated to a size.
    {
        handzip::Entry sheet = handzip::entry("sheet", kHead, "<x>", 1000000, QByteArray("</x>").repeated(1000000) + kTail);
        if (!handzip::write(cases[4].path, handzip::workbookAround(sheet)))
            cases[4].path.clear();
    }
    int wrong = 0;
    int referenced = 0;
    std::printf("hostile workbooks, ours median of %d runs, reference (the reader before) median of %d\n", runs,
                referenceRuns);
    for (const Case &c : cases) {
        if (c.path.isEmpty()) {
            std::fprintf(stderr, "could not write %s\n", c.name.constData());
            return 2;
        }
        std::vector<double> ours;
        std::vector<double> before;
        QString why;
        QString whyBefore;
        QString message;
        QString fault;
        for (int i = 0; i < runs; ++i) {
            platform::WorkbookWork work;
            QElapsedTimer clock;
            clock.start();
            const MayaJobImportResult result = MayaJobImport::importFile(c.path, nullptr, &work);
            ours.push_back(double(clock.nsecsElapsed()) / 1e6);
            message = result.message;
            platform::Workbook book;
            platform::WorkbookLimits limits;
            limits.rows = MayaJobImport::kMaxRows + 1;   // as the import reads
            const bool opened = book.open(c.path, limits);
            why = book.errorText().section(QLatin1String(": "), 1)
                  + QStringLiteral(" (%1 bytes inflated)").arg(work.inflatedBytes);
            if (fault.isEmpty())
                fault = verdictFault(c, book, opened, result, work);
        }
        const bool withReference = &c == &cases.front() || QFileInfo(c.path).size() / 1e6 <= referenceMaxMB;
        for (int i = 0; withReference && i < referenceRuns; ++i) {
            platformbefore::Workbook book;
            platformbefore::WorkbookLimits limits;
            limits.rows = MayaJobImport::kMaxRows + 1;   // as the import reads
            QElapsedTimer clock;
            clock.start();
            const bool opened = book.open(c.path, limits);
            before.push_back(double(clock.nsecsElapsed()) / 1e6);
            whyBefore = opened ? QStringLiteral("opened") : book.errorText().section(QLatin1String(": "), 1);
        }
        const QByteArray line = c.name + " (" + QByteArray::number(QFileInfo(c.path).size() / 1e6, 'f', 1) + " MB)";
        if (withReference)
            benchutil::ratioLine(line.constData(), benchutil::median(ours), benchutil::median(before));
        else
            std::printf("  %-46s %10.3f ms   reference left out\n", line.constData(), benchutil::median(ours));
        std::printf("      ours: %s\n      told: %s\n      before: %s\n", qPrintable(why), qPrintable(message),
                    qPrintable(whyBefore));
        if (!fault.isEmpty()) {
            std::printf("      WRONG: %s\n", qPrintable(fault));
            ++wrong;
        }
        if (withReference && whyBefore.isEmpty()) {
            std::printf("      WRONG: the reference gave no verdict\n");
            ++wrong;
        }
        referenced += withReference ? 1 : 0;
        std::fflush(stdout);
    }
    if (referenced == 0) {
        std::printf("the reference read no case\n");
        return 1;
    }
    if (wrong > 0) {
        std::printf("%d case(s) with a wrong verdict\n", wrong);
        return 1;
    }
    return 0;
}
