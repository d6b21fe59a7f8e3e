// Loading and saving a large profiles file, beside the references "xmllint --noout" (a parse
// of the same file by libxml2) and "cp" (the bare cost of reading and writing its bytes).

#include "CProfileHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

// Every profile gets the same rules, so size depends only on the two counts. Of 100 rules, 2 are
// content type rules, 18 are URL rules and 80 are program rules.
CProfileHelper makeList(int profiles, int rules)
{
    CProfileHelper list;
    for (int p = 0; p < profiles; ++p) {
        BvlProfile profile;
        profile.name = QStringLiteral("Profile %1").arg(p);
        profile.description = QStringLiteral("Generated profile number %1 for the benchmark").arg(p);
        for (int r = 0; r < rules; ++r) {
            BvlProfileRule rule;
            rule.priority = static_cast<quint32>(r % 4);
            rule.dscp = static_cast<quint32>(r % 64);
            rule.procUse = r % 2;
            // Factors 37 and 53 give the two directions different values with varying digit
            // counts: rule 3 gets 111 and 159, rule 100 gets 3700 and 5300.
            rule.inBw = static_cast<quint32>((r * 37) % 1000000);
            rule.outBw = static_cast<quint32>((r * 53) % 1000000);
            // Rules 0, 7, 14 and so on are off, which is 15 in the default 100, so both states go
            // through the file.
            rule.disabled = r % 7 == 0;
            // Tested before the multiples of 5, since each multiple of 50 is one of those too and
            // would otherwise end up as a URL rule. Rule 0 is video, 50 audio, 100 video again.
            if (r % 50 == 0) {
                rule.target = r % 100 == 0 ? QStringLiteral("video") : QStringLiteral("audio");
                profile.contentTypeRules << rule;
            } else if (r % 5 == 0) {
                rule.target = QStringLiteral("host%1.example.com").arg(r);
                profile.urlRules << rule;
            } else {
                rule.target = QStringLiteral("program%1.exe").arg(r);
                rule.refPath = QStringLiteral("C:\\Program Files\\Vendor %1\\bin").arg(r);
                profile.appRules << rule;
            }
        }
        list.addProfile(profile);
    }
    return list;
}

// Times each run on its own and returns the middle one, so a single slow run doesn't shift the
// figure. With 9 runs that is index 4 of the sorted times; with an even count it is the upper of
// the two middle ones. runs must be at least 1, or at() has nothing to return.
double medianMs(int runs, const std::function<void()> &step)
{
    QVector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        times << t.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// True only for a normal exit with code 0. A program that can't start, crashes, or runs longer
// than 60 seconds gives false.
bool runCommand(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Returns the exit code 1, so callers can report and leave main in one return statement.
int fail(const QString &text)
{
    QTextStream(stderr) << text << '\n';
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    int profiles = 200;
    int rules = 100;
    int runs = 9;
    // Goes forward one argument at a time and looks at each together with the one after it. The
    // three file modes return at once, so the counts must come before them: "--profiles 10 --make
    // f" writes 10 profiles, while "--make f --profiles 10" writes the default 200.
    for (int i = 0; i + 1 < args.size(); ++i) {
        const QString a = args.at(i);
        const QString v = args.at(i + 1);
        if (a == QLatin1String("--make"))
            return makeList(profiles, rules).saveFile(v) == S_OK ? 0 : fail(QStringLiteral("cannot write ") + v);
        if (a == QLatin1String("--load")) {
            CProfileHelper list;
            // A file that loads but holds no profile counts as a failure too.
            return list.loadFile(v) == S_OK && list.count() > 0 ? 0 : fail(QStringLiteral("cannot load ") + v);
        }
        if (a == QLatin1String("--save")) {
            CProfileHelper list;
            // Writes to a second file beside the input, so the input stays the same for the next
            // run.
            if (list.loadFile(v) != S_OK)
                return fail(QStringLiteral("cannot load ") + v);
            return list.saveFile(v + QStringLiteral(".saved")) == S_OK ? 0 : fail(QStringLiteral("cannot save"));
        }
        if (a == QLatin1String("--profiles"))
            profiles = v.toInt();
        else if (a == QLatin1String("--rules"))
            rules = v.toInt();
        else if (a == QLatin1String("--runs"))
            runs = qMax(1, v.toInt());
    }

    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    const QString cp = QStandardPaths::findExecutable(QStringLiteral("cp"));
    // Checked before the large list is built, so a machine without the tools fails early.
    if (xmllint.isEmpty() || cp.isEmpty())
        return fail(QStringLiteral("xmllint (libxml2-utils) and cp are needed for the comparison"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Profile.xml"));
    // Built once outside the timers; the save figure therefore covers writing only, not
    // generating.
    const CProfileHelper source = makeList(profiles, rules);
    if (source.saveFile(file) != S_OK)
        return fail(QStringLiteral("cannot write ") + file);

    int loaded = 0;
    // Each run loads into a new list, so the figure includes building and destroying it. The count
    // kept for the check below is that of the last run.
    const double load = medianMs(runs, [&] {
        CProfileHelper list;
        list.loadFile(file);
        loaded = list.count();
    });
    // Joined with &= in the steps, so one failed run among several stays visible after the loop.
    bool saved = true;
    const double save = medianMs(runs, [&] { saved &= source.saveFile(dir.filePath(QStringLiteral("Saved.xml"))) == S_OK; });
    bool refsOk = true;
    // Both references are whole processes, start-up included, while load and save run inside this
    // one. That matters when reading the ratios for small files.
    const double lint = medianMs(runs, [&] { refsOk &= runCommand(xmllint, {QStringLiteral("--noout"), file}); });
    const double copy = medianMs(runs, [&] { refsOk &= runCommand(cp, {file, dir.filePath(QStringLiteral("Copy.xml"))}); });
    // A failed step can be very quick, so no figures are printed unless all steps worked.
    if (loaded != profiles || !saved || !refsOk)
        return fail(QStringLiteral("a step failed (profiles loaded: %1)").arg(loaded));

    QTextStream out(stdout);
    out << QStringLiteral("profiles file: %1 profiles x %2 rules, %3 bytes, median of %4 runs\n")
               .arg(profiles).arg(rules).arg(QFileInfo(file).size()).arg(runs);
    out << QStringLiteral("load (parse and check every rule): %1 ms\n").arg(load, 0, 'f', 2);
    out << QStringLiteral("save (write, flush, replace):      %1 ms\n").arg(save, 0, 'f', 2);
    out << QStringLiteral("xmllint --noout (process):         %1 ms   load/xmllint = %2\n").arg(lint, 0, 'f', 2).arg(load / lint, 0, 'f', 2);
    out << QStringLiteral("cp (process):                      %1 ms   save/cp = %2\n").arg(copy, 0, 'f', 2).arg(save / copy, 0, 'f', 2);
    return 0;
}
