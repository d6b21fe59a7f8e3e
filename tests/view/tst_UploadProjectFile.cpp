// The project file upload page: paths out of drops and typing, the list across drops, the upload
// path before and after the main window's calls, the upload and cancel; and the main window's
// slots that open the page, take a picked folder and refresh the disk.

#include "Dialog.h"
#include "FileDrop.h"
#include "FormSelectPath.h"
#include "FormUploadProjectFile.h"
#include "MainWindow.h"
#include "TablesProcess.h"
#include "Screenshots.h"
#include "TempEnv.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTranslator>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// The window as the login leaves it for the operator account, with only the tables handed over.
void openAsOperator(MainWindow &w, TablesProcess &tables)
{
    // The window gets the tables by address, so the tests declare them before the window: locals
    // are destroyed in reverse order, and the tables then outlive it.
    w.setTablesProcess(&tables);
    w.setPluginPort(0);
    w.initView(nullptr, QStringLiteral("10001"), 5, 7, false);
}

// Climbs from the page's parent upwards and returns the nearest Dialog, or null when the chain
// ends without one. The page itself is not looked at. Callers check the result before they use it.
Dialog *dialogOf(QWidget *page)
{
    for (QWidget *p = page->parentWidget(); p; p = p->parentWidget()) {
        if (auto *d = qobject_cast<Dialog *>(p))
            return d;
    }
    return nullptr;
}

} // namespace

// Each test, and each row of a data-driven one, runs between its own init() and cleanup(), so
// files made for one are not there for the next. Child widgets are fetched by object name, so
// renaming one in the form breaks the lookups here.
class TestUploadProjectFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formAsBuilt();
    void drop_data();
    void drop();
    void dropsAddUpInOrder();
    void addressesOnlyDropReachesTheList();
    void typingTakesOnlyTheWholeLine();
    void typedPathThatIsNotThereIsNamed();
    void dropLeavesTypedTextAlone();
    void uploadPath_data();
    void uploadPath();
    void uploadEmptiesTheListAndSendsWhatWasTaken();
    void cancelKeepsDataReopenClears();
    void noteLeavesTheButtonsWhole_data();
    void noteLeavesTheButtonsWhole();

    void windowOpensThePageForTheDiskFolder();
    void pickedFolderBecomesTheUploadPath();
    void diskRefreshGoesToTheDisk();

private:
    // Makes a one-byte file in the local folder and returns its path as m_dir->filePath() spells
    // it, which is the form the tests expect back from localPaths(). The path is returned even
    // when the file could not be opened.
    QString file(const QString &name)
    {
        const QString path = m_dir->filePath(name);
        // Opening a file for writing does not create its folders, so a name such as "set1/a.max"
        // needs set1 made first. A folder that is already there is no error.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("x");
        return path;
    }
    // Fully encoded, so "my scene.max" ends as "my%20scene.max". The file is not looked at and
    // need not exist.
    QString address(const QString &name) const { return QUrl::fromLocalFile(m_dir->filePath(name)).toString(QUrl::FullyEncoded); }
    // Null when the page has no QTextEdit of that name; drop() and the tests after it use the
    // result without a check. The upload path is fetched this way too: m_lineEditUploadPath is a
    // QTextEdit in spite of its name.
    QTextEdit *box(FormUploadProjectFile &page, const char *name) { return page.findChild<QTextEdit *>(QLatin1String(name)); }

    // Declared before the folder because the folder lies inside its root: members are destroyed in
    // reverse order, the same order cleanup() uses.
    std::unique_ptr<TempEnv> m_env;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestUploadProjectFile::init()
{
    m_env = std::make_unique<TempEnv>();
    // The environment has to exist by now, since its root is part of this template. QTemporaryDir
    // replaces the XXXXXX with random letters.
    m_dir = std::make_unique<QTemporaryDir>(m_env->root() + QStringLiteral("/local-XXXXXX"));
    // When this fails, Qt Test skips the test function, so no test body runs against a folder that
    // was not made.
    QVERIFY(m_dir->isValid());
}

void TestUploadProjectFile::cleanup()
{
    // The reverse of init(): the folder goes while the environment that holds it is still there.
    m_dir.reset();
    m_env.reset();
}

void TestUploadProjectFile::formAsBuilt()
{
    FormUploadProjectFile page;
    // The first height, 397, is 7 above the smallest, 390. noteLeavesTheButtonsWhole() runs at
    // both, so a change here has to be carried over to its rows.
    QCOMPARE(page.size(), QSize(500, 397));
    QCOMPARE(page.minimumSize(), QSize(500, 390));
    QTextEdit *drop = box(page, "m_textEditUploadFilePath");
    QVERIFY(drop);
    QCOMPARE(drop->placeholderText(), QStringLiteral("将文件拖拽到下面方框之中即可"));
    // Plain text only, because the box's content is read as lines of paths; formatting that comes
    // with a paste would have no meaning there.
    QVERIFY(!drop->acceptRichText());
    QVERIFY(!drop->isReadOnly());
    QVERIFY(box(page, "m_textEditUploadFileList")->isReadOnly());
    QVERIFY(box(page, "m_lineEditUploadPath")->isReadOnly());
    // The page is never shown in this test, so isVisible() would be false for its children
    // whatever their state. isHidden() tells whether this one was itself hidden.
    QVERIFY(box(page, "m_textEditPrefixPath")->isHidden());
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("label_13"))->text(),
             QStringLiteral("上传路径：“上传路径”就是文件的网盘路径，请仔细核对，再点击上传！"));
    QCOMPARE(page.findChild<QPushButton *>(QStringLiteral("m_pushButtonFileUpload"))->text(), QStringLiteral("上传"));
    QCOMPARE(page.findChild<QPushButton *>(QStringLiteral("m_pushButtonCancel"))->text(), QStringLiteral("取消"));
}

// Each row makes the files in "names", drops "text" and expects "taken" in the list, in that
// order. The placeholders are needed because the local folder's name is known only while the test
// runs.
void TestUploadProjectFile::drop_data()
{
    QTest::addColumn<QStringList>("names");       // files made in the local folder
    QTest::addColumn<QString>("text");            // "@A" = the local folder's address, "@P" = its path
    QTest::addColumn<QStringList>("taken");       // relative to the local folder
    QTest::addColumn<bool>("noted");              // the page says that something was left out

    QTest::newRow("two files in one drop") << QStringList{QStringLiteral("a.max"), QStringLiteral("b.max")}
                                           << QStringLiteral("@A/a.max\n@A/b.max\n")
                                           << QStringList{QStringLiteral("a.max"), QStringLiteral("b.max")} << false;
    // The escapes have to be undone before the path is looked up: "my%20scene.max" must come back
    // as "my scene.max", and the escaped UTF-8 bytes as the Chinese folder and file name.
    QTest::newRow("spaces and Chinese, escaped") << QStringList{QStringLiteral("my scene.max"), QStringLiteral("项目/贴图.jpg")}
                                                 << QStringLiteral("@A/my%20scene.max\n@A/%E9%A1%B9%E7%9B%AE/%E8%B4%B4%E5%9B%BE.jpg")
                                                 << QStringList{QStringLiteral("my scene.max"), QStringLiteral("项目/贴图.jpg")} << false;
    // A folder is taken as one entry and not opened up: set1 holds a.max, yet the list gets set1
    // alone.
    QTest::newRow("a folder") << QStringList{QStringLiteral("set1/a.max")} << QStringLiteral("@A/set1")
                              << QStringList{QStringLiteral("set1")} << false;
    // Blanks before and after a path are trimmed, and a plain path is taken as well as a file
    // address.
    QTest::newRow("typed path without an address") << QStringList{QStringLiteral("typed.max")} << QStringLiteral("  @P/typed.max \n")
                                                   << QStringList{QStringLiteral("typed.max")} << false;
    // Text of blanks and line ends holds no path, so nothing is listed and nothing counts as left
    // out.
    QTest::newRow("a drop of nothing") << QStringList{} << QStringLiteral(" \n") << QStringList{} << false;
    // One bad line does not spoil the drop: gone.max is left out and noted, and a.max after it is
    // still taken.
    QTest::newRow("missing file left out") << QStringList{QStringLiteral("a.max")} << QStringLiteral("@A/gone.max\n@A/a.max")
                                           << QStringList{QStringLiteral("a.max")} << true;
    // Duplicates are caught within a single drop too, not only against what earlier drops put in
    // the list.
    QTest::newRow("twice in one drop") << QStringList{QStringLiteral("a.max")} << QStringLiteral("@A/a.max\n@A/a.max")
                                       << QStringList{QStringLiteral("a.max")} << true;
}

void TestUploadProjectFile::drop()
{
    QFETCH(QStringList, names);
    QFETCH(QString, text);
    QFETCH(QStringList, taken);
    QFETCH(bool, noted);
    // The files have to be there before the drop, because a path that does not exist is left out
    // of the list.
    for (const QString &name : names)
        file(name);
    FormUploadProjectFile page;
    QTextEdit *drop = box(page, "m_textEditUploadFilePath");
    // The address form is escaped and the path form below is not, so the rows cover both ways of
    // naming the same folder.
    text.replace(QStringLiteral("@A"), QUrl::fromLocalFile(m_dir->path()).toString(QUrl::FullyEncoded));
    text.replace(QStringLiteral("@P"), m_dir->path());
    dropText(drop, text);
    QStringList expected;
    for (const QString &name : taken)
        expected.append(m_dir->filePath(name));
    QCOMPARE(page.localPaths(), expected);
    QCOMPARE(box(page, "m_textEditUploadFileList")->toPlainText(), expected.join(QLatin1Char('\n')));
    QCOMPARE(drop->toPlainText(), QString());   // the box is emptied for the next drop
    // The note is a child of a page that is not shown, so its hidden flag is compared, not its
    // visibility. The two duplicate and missing rows are the ones that expect it.
    QCOMPARE(!page.findChild<QLabel *>(QStringLiteral("m_labelDropNote"))->isHidden(), noted);
}

// The list keeps the order of the drops and is not sorted: b.max is dropped before a.max, so {b,
// a} is expected.
void TestUploadProjectFile::dropsAddUpInOrder()
{
    const QString a = file(QStringLiteral("a.max")), b = file(QStringLiteral("b.max"));
    FormUploadProjectFile page;
    QTextEdit *drop = box(page, "m_textEditUploadFilePath");
    dropText(drop, address(QStringLiteral("b.max")));
    dropText(drop, address(QStringLiteral("a.max")));
    QCOMPARE(page.localPaths(), (QStringList{b, a}));
    // A second drop of a taken file adds nothing and says so.
    dropText(drop, address(QStringLiteral("b.max")));
    QCOMPARE(page.localPaths(), (QStringList{b, a}));
    auto *note = page.findChild<QLabel *>(QStringLiteral("m_labelDropNote"));
    QVERIFY(!note->isHidden());
    // The note gives the full path, so the user can tell which file was skipped.
    QVERIFY(note->text().contains(b));
    // Emptying the box (by the user) adds nothing.
    drop->clear();
    // clear() changes the box's text just as a drop does, so the page sees a change with nothing
    // in it and must leave the list as it was.
    QCOMPARE(page.localPaths(), (QStringList{b, a}));
    QCOMPARE(box(page, "m_textEditUploadFileList")->toPlainText(), b + QLatin1Char('\n') + a);
}

void TestUploadProjectFile::addressesOnlyDropReachesTheList()
{
    // A file manager that offers addresses and no text: the box gets them as text, unescaped.
    const QString a = file(QStringLiteral("空格 a.max"));
    FormUploadProjectFile page;
    // Not deleted here, because the clipboard takes ownership in setMimeData().
    auto *mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(a)});
    // Guards the premise of the test: with a text format beside the addresses, the box could take
    // the text and the address-only case would go untested.
    QCOMPARE(mime->formats(), QStringList{QStringLiteral("text/uri-list")});
    QApplication::clipboard()->setMimeData(mime);   // a paste takes the path a drop takes
    box(page, "m_textEditUploadFilePath")->paste();
    // The name holds a blank and Chinese characters, so an address left escaped at some step would
    // not match the path.
    QCOMPARE(page.localPaths(), QStringList{a});
}

// Typing "/home/…" once offered "/" and every longer prefix: the whole root folder would be queued.
void TestUploadProjectFile::typingTakesOnlyTheWholeLine()
{
    const QString a = file(QStringLiteral("deep/scene.max"));
    FormUploadProjectFile page;
    QTextEdit *drop = box(page, "m_textEditUploadFilePath");
    // keyClicks() sends one key per character, so the box changes after each of them and passes
    // through prefixes that are real folders. The list must stay empty until the line is ended.
    // Typed names are kept to ASCII, as keyClicks() sends Latin-1 characters.
    QTest::keyClicks(drop, a);
    QCOMPARE(page.localPaths(), QStringList());
    QCOMPARE(box(page, "m_textEditUploadFileList")->toPlainText(), QString());
    QCOMPARE(drop->toPlainText(), a);
    // Return ends the line: the path moves to the list and the box is emptied, as after a drop.
    QTest::keyClick(drop, Qt::Key_Return);
    QCOMPARE(page.localPaths(), QStringList{a});
    QCOMPARE(box(page, "m_textEditUploadFileList")->toPlainText(), a);
    QCOMPARE(drop->toPlainText(), QString());
}

void TestUploadProjectFile::typedPathThatIsNotThereIsNamed()
{
    const QString gone = m_dir->filePath(QStringLiteral("nothing/here.max"));
    FormUploadProjectFile page;
    QTextEdit *drop = box(page, "m_textEditUploadFilePath");
    QTest::keyClicks(drop, gone);
    // The keypad's Enter must end a line just as Return does; typingTakesOnlyTheWholeLine() covers
    // the other key.
    QTest::keyClick(drop, Qt::Key_Enter);
    QCOMPARE(page.localPaths(), QStringList());
    auto *note = page.findChild<QLabel *>(QStringLiteral("m_labelDropNote"));
    QVERIFY(!note->isHidden());
    QVERIFY2(note->text().contains(gone), qPrintable(note->text()));
    QCOMPARE(drop->toPlainText(), gone);   // left to be mended
    // Mending it takes the note away; the path is taken once it is there and ended again.
    file(QStringLiteral("nothing/here.max"));
    // End puts the cursor behind the path. The blank is an edit, which hides the note, and
    // Backspace then restores the exact text, so the second Return tries the same path as the
    // first.
    QTest::keyClick(drop, Qt::Key_End);
    QTest::keyClick(drop, Qt::Key_Space);
    QVERIFY(note->isHidden());
    QTest::keyClick(drop, Qt::Key_Backspace);
    QTest::keyClick(drop, Qt::Key_Return);
    QCOMPARE(page.localPaths(), QStringList{gone});
}

// A drop that arrives while a path is half typed is taken by itself. Were it inserted into the
// box's text, "/ho" and the address would run together and neither would be a usable path.
void TestUploadProjectFile::dropLeavesTypedTextAlone()
{
    const QString a = file(QStringLiteral("a.max"));
    FormUploadProjectFile page;
    QTextEdit *drop = box(page, "m_textEditUploadFilePath");
    QTest::keyClicks(drop, QStringLiteral("/ho"));
    dropText(drop, address(QStringLiteral("a.max")));
    QCOMPARE(page.localPaths(), QStringList{a});
    QCOMPARE(drop->toPlainText(), QStringLiteral("/ho"));
}

// "shown" and "sent" differ because setUploadPath() adds a slash for display and the upload takes
// one off again. A page given only a project uses the project's input folder without a slash.
void TestUploadProjectFile::uploadPath_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("folder");      // "-" = setUploadPath not called
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("sent");

    QTest::newRow("project only") << QStringLiteral("P7") << QStringLiteral("-") << QStringLiteral("P7/input") << QStringLiteral("P7/input");
    // Traced: "P7/input/scenes" is shown as "P7/input/scenes/" and sent as "P7/input/scenes".
    QTest::newRow("disk folder") << QStringLiteral("P7") << QStringLiteral("P7/input/scenes") << QStringLiteral("P7/input/scenes/")
                                 << QStringLiteral("P7/input/scenes");
    // The slash is added even when the folder already ends in one: "P7/shaders/" is shown with
    // two, and the upload removes one of them, so the single slash given is also sent.
    QTest::newRow("folder ending in a slash loses one") << QStringLiteral("P7") << QStringLiteral("P7/shaders/")
                                                       << QStringLiteral("P7/shaders//") << QStringLiteral("P7/shaders/");
}

void TestUploadProjectFile::uploadPath()
{
    QFETCH(QString, project);
    QFETCH(QString, folder);
    QFETCH(QString, shown);
    QFETCH(QString, sent);
    FormUploadProjectFile page;
    QSignalSpy upload(&page, &FormUploadProjectFile::signalUploadFile);
    page.clearData();
    // Setting the project gives the path its default, "P7/input". A folder, where the row has one,
    // is set afterwards and replaces that default.
    page.setProjectNum(project);
    // A dash marks the missing call, so the row tells "not called" apart from a call with an empty
    // folder.
    if (folder != QLatin1String("-"))
        page.setUploadPath(folder);
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("m_labelCurrentProject"))->text(), QStringLiteral("当前项目：") + project);
    QCOMPARE(box(page, "m_lineEditUploadPath")->toPlainText(), shown);
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("m_pushButtonFileUpload")), Qt::LeftButton);
    QCOMPARE(upload.count(), 1);
    QCOMPARE(upload.first().at(0).toStringList(), QStringList());   // no drop: an empty list goes
    // The signal carries the local paths, then the folder on the disk, then the project.
    QCOMPARE(upload.first().at(1).toString(), sent);
    QCOMPARE(upload.first().at(2).toString(), project);
}

void TestUploadProjectFile::uploadEmptiesTheListAndSendsWhatWasTaken()
{
    const QString a = file(QStringLiteral("a.max")), b = file(QStringLiteral("b.max"));
    FormUploadProjectFile page;
    QSignalSpy upload(&page, &FormUploadProjectFile::signalUploadFile);
    QSignalSpy hide(&page, &FormUploadProjectFile::signalHideUploadProjectFileDlg);
    page.clearData();
    page.setProjectNum(QStringLiteral("P7"));
    page.setUploadPath(QStringLiteral("P7/input/scenes"));
    dropText(box(page, "m_textEditUploadFilePath"), address(QStringLiteral("a.max")) + QLatin1Char('\n') + address(QStringLiteral("b.max")));
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("m_pushButtonFileUpload")), Qt::LeftButton);
    QCOMPARE(upload.count(), 1);
    // The spy keeps its own copy of the arguments, so the paths can still be read after the page
    // has emptied its list. They come in the order of the dropped lines.
    QCOMPARE(upload.first().at(0).toStringList(), (QStringList{a, b}));
    QCOMPARE(page.localPaths(), QStringList());
    QCOMPARE(box(page, "m_textEditUploadFileList")->toPlainText(), QString());
    QCOMPARE(hide.count(), 0);   // the controller hides the dialog when it is done
    // The same file may be dropped again after an upload.
    dropText(box(page, "m_textEditUploadFilePath"), address(QStringLiteral("a.max")));
    // Had the page kept a memory of uploaded files apart from the list, this drop would be refused
    // as a duplicate.
    QCOMPARE(page.localPaths(), QStringList{a});
}

// Cancel only asks for the dialog to be hidden. The list is emptied by clearData(), so whoever
// opens the page again has to call it before setting the next project.
void TestUploadProjectFile::cancelKeepsDataReopenClears()
{
    const QString a = file(QStringLiteral("a.max"));
    FormUploadProjectFile page;
    QSignalSpy hide(&page, &FormUploadProjectFile::signalHideUploadProjectFileDlg);
    page.setProjectNum(QStringLiteral("P7"));
    dropText(box(page, "m_textEditUploadFilePath"), address(QStringLiteral("a.max")));
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("m_pushButtonCancel")), Qt::LeftButton);
    QCOMPARE(hide.count(), 1);
    QCOMPARE(page.localPaths(), QStringList{a});
    page.clearData();
    page.setProjectNum(QStringLiteral("P8"));
    QCOMPARE(page.localPaths(), QStringList());
    QCOMPARE(box(page, "m_textEditUploadFileList")->toPlainText(), QString());
    // No setUploadPath() call here, so the path falls back to the new project's input folder and
    // nothing of P7 remains.
    QCOMPARE(box(page, "m_lineEditUploadPath")->toPlainText(), QStringLiteral("P8/input"));
}

// With the drop's note shown (a path that is not there, a file already listed) the window keeps
// room for it: 上传 and 取消 stay whole inside it, in both languages, at the page's first and
// smallest size, and the window goes back to its size when the note goes.
void TestUploadProjectFile::noteLeavesTheButtonsWhole_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("pageHeight");
    QTest::addColumn<QString>("text");   // "@A" = the local folder's address
    // Two languages, two heights and two texts make eight rows.
    for (const bool english : {false, true}) {
        const char *language = english ? "English" : "Chinese";
        // The page's height as built and its minimum height, the values formAsBuilt() checks.
        for (const int height : {397, 390}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2, missing").arg(QLatin1String(language)).arg(height)))
                << english << height << QStringLiteral("@A/gone.max");
            // The first a.max is taken; the second is a duplicate and the last two files are
            // missing. That puts three paths in the note and makes it taller than in the one-line
            // row.
            QTest::newRow(qPrintable(QStringLiteral("%1, %2, listed and missing").arg(QLatin1String(language)).arg(height)))
                << english << height << QStringLiteral("@A/a.max\n@A/a.max\n@A/gone.max\n@A/gone%20too.max");
        }
    }
}

void TestUploadProjectFile::noteLeavesTheButtonsWhole()
{
    QFETCH(bool, english);
    QFETCH(int, pageHeight);
    QFETCH(QString, text);
    QTranslator translator;
    // The translator goes in before the page is made, so the page builds its texts in the row's
    // language. Chinese is the source language and needs no translator.
    if (english) {
        QVERIFY2(translator.load(QStringLiteral(KORVANE_QM)), KORVANE_QM);
        QCoreApplication::installTranslator(&translator);
    }
    // QVERIFY and QCOMPARE return from the function on failure, so the removal sits in a guard;
    // otherwise later rows could run in English. The guard is declared after the translator and so
    // runs before the translator is destroyed. In a Chinese row nothing was installed and the call
    // does nothing.
    auto untranslate = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
    file(QStringLiteral("a.max"));
    // Made on the heap because it becomes part of the dialog's widget tree, where findChild()
    // below finds its buttons, and is deleted with it.
    auto *page = new FormUploadProjectFile;
    page->resize(500, pageHeight);
    Dialog dialog(page, QCoreApplication::translate("MainWindow", "项目文件上传"), false, false, false);
    dialog.showDialogCenterOf(true, 0, 0, 900, 630);
    // A button's visible region is empty until its window is shown, so the checks below need the
    // exposed window.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QSize before = dialog.size();
    // Describes where the button lies and adds " CUT" when it leaves the dialog, when something
    // clips or covers part of it, or when it is lower than its size hint. The description serves
    // as the failure message, so the geometry shows without a debugger.
    auto whole = [&dialog](const char *name) -> QString {
        auto *button = dialog.findChild<QPushButton *>(QLatin1String(name));
        const QRect at(button->mapTo(&dialog, QPoint(0, 0)), button->size());
        return QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7").arg(QLatin1String(name)).arg(at.x()).arg(at.y())
                   .arg(at.width()).arg(at.height()).arg(dialog.width()).arg(dialog.height())
               + (dialog.rect().contains(at) && button->visibleRegion() == QRegion(button->rect())
                          && button->height() >= button->sizeHint().height()
                      ? QString()
                      : QStringLiteral(" CUT"));
    };
    // Checked before the note appears too, so that a failure further down can be put down to the
    // note.
    for (const char *name : {"m_pushButtonFileUpload", "m_pushButtonCancel"}) {
        const QString where = whole(name);
        QVERIFY2(!where.endsWith(QLatin1String("CUT")), qPrintable(where));
    }
    text.replace(QStringLiteral("@A"), QUrl::fromLocalFile(m_dir->path()).toString(QUrl::FullyEncoded));
    dropText(box(*page, "m_textEditUploadFilePath"), text);
    auto *note = page->findChild<QLabel *>(QStringLiteral("m_labelDropNote"));
    QVERIFY(!note->isHidden());
    // The layouts as the window is drawn next: each level asks the one above it.
    for (int level = 0; level < 4; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The last number in the name is the count of dropped lines, 1 or 4, as in
    // "upload-note-en-390-4.png". With language and height it gives each of the eight rows its own
    // picture.
    QVERIFY(keepScreenshot(&dialog, QStringLiteral("upload-note-%1-%2-%3.png").arg(QLatin1String(english ? "en" : "zh"))
                                        .arg(pageHeight).arg(text.count(QLatin1Char('\n')) + 1)));
    for (const char *name : {"m_pushButtonFileUpload", "m_pushButtonCancel"}) {
        const QString where = whole(name);
        QVERIFY2(!where.endsWith(QLatin1String("CUT")), qPrintable(where));
    }
    // Nothing of the page is pushed under the buttons: the note lies above them, whole.
    const QRect noteAt(note->mapTo(&dialog, QPoint(0, 0)), note->size());
    // The note's text wraps, so the height it needs depends on its width; less than that would cut
    // off its last line.
    QVERIFY(note->height() >= note->heightForWidth(note->width()));
    // bottom() is the last pixel row inside the rectangle: a note at y 300 with height 20 ends at
    // 319, and a button at 320 passes.
    QVERIFY(noteAt.bottom() < page->findChild<QPushButton *>(QStringLiteral("m_pushButtonCancel"))->mapTo(&dialog, QPoint(0, 0)).y());
    page->clearData();
    QVERIFY(note->isHidden());
    for (int level = 0; level < 4; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Compared exactly: a window that kept a few pixels each time would grow with each note.
    QCOMPARE(dialog.size(), before);
    // A note again, after the window went back: it grows again.
    dropText(box(*page, "m_textEditUploadFilePath"), text);
    QVERIFY(!note->isHidden());
    for (int level = 0; level < 4; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (const char *name : {"m_pushButtonFileUpload", "m_pushButtonCancel"}) {
        const QString where = whole(name);
        QVERIFY2(!where.endsWith(QLatin1String("CUT")), qPrintable(where));
    }
}

// Goes through the window's own slot, not the page's setters, to check that opening clears the old
// list and then sets the project and the folder.
void TestUploadProjectFile::windowOpensThePageForTheDiskFolder()
{
    TablesProcess tables;
    MainWindow w;
    openAsOperator(w, tables);
    auto *page = w.findChild<FormUploadProjectFile *>();
    QVERIFY(page);
    Dialog *dialog = dialogOf(page);
    QVERIFY(dialog);
    QCOMPARE(dialog->getTitle(), QStringLiteral("项目文件上传"));
    file(QStringLiteral("a.max"));
    dropText(box(*page, "m_textEditUploadFilePath"), address(QStringLiteral("a.max")));   // left from an earlier opening
    RecvProjectList_c project;
    project.PROJECT_SEQ_ID = QStringLiteral("P7");
    w.slotUpload_offlineSkyDrive(QStringLiteral("P7/input/scenes"), project);
    QVERIFY(dialog->isVisible());
    QCOMPARE(page->localPaths(), QStringList());
    // The folder comes in without a slash and is shown with one, as in uploadPath_data().
    QCOMPARE(page->uploadPath(), QStringLiteral("P7/input/scenes/"));
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("m_labelCurrentProject"))->text(), QStringLiteral("当前项目：P7"));
    // Its cancel hides the dialog.
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("m_pushButtonCancel")), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
}

void TestUploadProjectFile::pickedFolderBecomesTheUploadPath()
{
    TablesProcess tables;
    MainWindow w;
    openAsOperator(w, tables);
    auto *page = w.findChild<FormUploadProjectFile *>();
    auto *picker = w.findChild<FormSelectPath *>();
    QVERIFY(page && picker);
    Dialog *pickerDialog = dialogOf(picker);
    QVERIFY(pickerDialog);
    RecvProjectList_c project;
    project.PROJECT_SEQ_ID = QStringLiteral("P7");
    // Gives the page a project and a first path, so that the picked folder has something to
    // replace.
    w.slotUpload_offlineSkyDrive(QStringLiteral("P7/input"), project);
    QSignalSpy picked(&w, &MainWindow::signalRecvSelectPath);
    w.slotSelectUploadPath(QStringLiteral("P7"));
    QVERIFY(pickerDialog->isVisible());
    // The picker's signal is emitted by hand in place of clicks in its tree. The window must pass
    // the path on, hide the picker and hand the folder to the page.
    emit picker->signalSelectFile(55, 1, QStringLiteral("P7/input/maps"));
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.first().at(0).toString(), QStringLiteral("P7/input/maps"));
    QVERIFY(!pickerDialog->isVisible());
    // The window's signal carries the folder as picked; the page adds its display slash.
    QCOMPARE(page->uploadPath(), QStringLiteral("P7/input/maps/"));
    // Cancel hides the picker and leaves the path.
    w.slotSelectUploadPath(QStringLiteral("P7"));
    emit picker->signalCancel();
    QVERIFY(!pickerDialog->isVisible());
    QCOMPARE(page->uploadPath(), QStringLiteral("P7/input/maps/"));
}

// The window is used as constructed, without openAsOperator(): the slot needs neither the tables
// nor the account to send its signal.
void TestUploadProjectFile::diskRefreshGoesToTheDisk()
{
    MainWindow w;
    QSignalSpy refresh(&w, &MainWindow::signalUpdateOfflineSkyDrive);
    w.slotUpdate_OfflineSkyDrive();
    QCOMPARE(refresh.count(), 1);
}

// Supplies main() with a QApplication, which the widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestUploadProjectFile)
#include "tst_UploadProjectFile.moc"
