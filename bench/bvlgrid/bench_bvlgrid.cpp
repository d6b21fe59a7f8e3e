// The profile manager's program grid with a large profile, one mode per run so that each is timed
// as a whole process beside its yardstick:
//   bench_bvlgrid grid N       a profile of N program rules shown in the program grid and
//                              collected back into a profile (default 1000)
//   bench_bvlgrid standard N   the same rows as text in a QStandardItemModel in a plain QTableView,
//                              read back cell by cell (the yardstick)

#include "CAppHelper.h"
#include "CProfileManageGrids.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

BvlProfileRule ruleAt(int i)
{
    BvlProfileRule r;
    r.target = QStringLiteral("program%1.exe").arg(i);
    r.refPath = QStringLiteral("C:\\Programs\\Vendor%1").arg(i % 37);
    r.priority = quint32(i % 4);
    r.dscp = quint32(i % 64);
    r.procUse = i % 2;
    r.inBw = quint32(i % 101);
    r.outBw = quint32((i * 7) % 101);
    return r;
}

int grid(int n)
{
    QTemporaryDir apps;
    CAppHelper::Instance()->setStartMenuFolders({apps.path()}, {});
    QWidget dialog;
    dialog.resize(640, 360);
    auto *content = new QWidget(&dialog);
    auto *program = new QWidget(&dialog);
    auto *address = new QWidget(&dialog);
    for (QWidget *w : {content, program, address})
        w->setGeometry(10, 10, 620, 340);
    dialog.show();
    CProfileManageGrids grids;
    if (!grids.createGrids(content, program, address))
        return 1;
    BvlProfile profile;
    for (int i = 0; i < n; ++i)
        profile.appRules.append(ruleAt(i));
    grids.showProfile(profile);
    grids.programGrid()->repaint();
    BvlProfile back;
    grids.collectRules(&back, QString());
    QTextStream(stdout) << back.appRules.size() << " rules collected, " << (back.appRules == profile.appRules ? "same" : "DIFFERENT") << '\n';
    return back.appRules == profile.appRules ? 0 : 1;
}

int standard(int n)
{
    QWidget dialog;
    dialog.resize(640, 360);
    auto *view = new QTableView(&dialog);
    view->setGeometry(10, 10, 620, 340);
    dialog.show();
    QStandardItemModel model(0, 9);
    for (int i = 0; i < n; ++i) {
        const BvlProfileRule r = ruleAt(i);
        QList<QStandardItem *> row;
        row << new QStandardItem(QStringLiteral("Program")) << new QStandardItem(QString())
            << new QStandardItem(QString::number(r.priority)) << new QStandardItem(QString())
            << new QStandardItem(QString::number(r.dscp)) << new QStandardItem(QStringLiteral("%1%").arg(r.inBw))
            << new QStandardItem(QStringLiteral("%1%").arg(r.outBw))
            << new QStandardItem(r.refPath + QLatin1Char('\\') + r.target) << new QStandardItem(QString());
        row[1]->setCheckable(true);
        row[1]->setCheckState(r.disabled ? Qt::Unchecked : Qt::Checked);
        row[3]->setCheckable(true);
        row[3]->setCheckState(r.procUse ? Qt::Checked : Qt::Unchecked);
        model.appendRow(row);
    }
    view->setModel(&model);
    view->repaint();
    int read = 0;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QString path = model.item(i, 7)->text();
        read += !path.isEmpty() && model.item(i, 5)->text().toInt() >= 0;
    }
    QTextStream(stdout) << read << " rows read\n";
    return read == n ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int n = argc > 2 ? atoi(argv[2]) : 1000;
    if (mode == QLatin1String("grid"))
        return grid(n);
    if (mode == QLatin1String("standard"))
        return standard(n);
    fprintf(stderr, "usage: bench_bvlgrid grid|standard [rules]\n");
    return 2;
}
