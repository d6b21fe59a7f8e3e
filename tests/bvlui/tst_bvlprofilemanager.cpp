// The profile manager: the profile list at opening, Save, New, Copy, Rename and Delete with the
// user profiles file they write, the questions about unsaved edits, the message guard, the stored
// position, and the failed writes of a folder that cannot be written.

#include "BvlStrings.h"
#include "CAppHelper.h"
#include "CInputDlg.h"
#include "CMainControl.h"
#include "CMessageDlg.h"
#include "CProfileManageDlg.h"
#include "CProfileManageGrids.h"
#include "CRegHelper.h"
#include "Registry.h"
#include "TempEnv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

#include <deque>
#include <functional>

using platform::RegHive;
using platform::RegistryStore;
using platform::RegValue;

namespace {

// setCurrent seeds the current profile under this key, and initModel hands the same key to the
// model.
const QString kSubKey = QStringLiteral("Software\\Brannic Networks\\Accelerator\\Settings\\BVL");
// Counts the host callbacks; its address is the context, so a call with any other pointer is not
// counted.
int g_callbacks = 0;

void countCallback(void *context)
{
    if (context == &g_callbacks)
        ++g_callbacks;
}

// Finds a control by its number, which the windows use as the object name. The search goes through
// all levels, and a null window gives null.
QWidget *child(QWidget *w, int id)
{
    return w ? w->findChild<QWidget *>(QString::number(id)) : nullptr;
}

// Gives null when the control is missing or is not a button. The callers use the result without a
// check, so the id must belong to a button of the window.
QAbstractButton *button(QWidget *w, int id)
{
    return qobject_cast<QAbstractButton *>(child(w, id));
}

// The user in front of the message and input frames: each frame that opens takes the next
// answer. A message answer names the button (1 OK, 1063 Yes, 1064 No, 0 Escape); an input
// answer types its text and presses OK, or Cancel when the text is null. What each frame showed
// is kept in seen; a frame nobody expected is closed with Escape and noted.
class User : public QObject
{
public:
    struct Answer
    {
        // The kind of frame this answer is meant for; if the next frame is of the other kind, it
        // counts as unexpected.
        bool input;
        // Used for messages only: the id of the button to press, or 0 for Escape.
        int button;
        // Used for input frames only. Null and empty differ: null presses Cancel, while an empty
        // but non-null text is typed and confirmed.
        QString text;
        std::function<void()> meanwhile; // runs while the frame is up
    };

    // A modal frame keeps the command that opened it from returning, so the test cannot answer in
    // its next line. The timer fires inside the frame's event loop and answers from there. The
    // answers must therefore be queued before the command runs.
    User()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &User::look);
        m_timer.start();
    }
    void answer(int messageButton, std::function<void()> meanwhile = {})
    {
        m_answers.push_back({false, messageButton, QString(), std::move(meanwhile)});
    }
    // Queues a name for the next input frame; a null string makes the frame end with Cancel.
    void type(const QString &name) { m_answers.push_back({true, 0, name, {}}); }
    // True when every queued answer has been used, so it also tells whether an expected frame
    // failed to open.
    bool done() const { return m_answers.empty(); }

    QStringList seen;

private:
    void look()
    {
        QWidget *frame = QApplication::activeModalWidget();
        // The timer can fire again while a frame is still up, for instance during meanwhile or
        // just before it closes. A frame is answered once only, and not before it is visible.
        if (!frame || m_handled.contains(frame) || !frame->isVisible())
            return;
        m_handled << frame;
        const bool input = frame->objectName() == QLatin1String("22024");
        QWidget *hosted = child(frame, input ? int(CInputDlg::IDD) : int(CMessageDlg::IDD));
        if (!hosted)
            return;
        if (input)
            seen << QStringLiteral("input: ") + hosted->windowTitle();
        else
            seen << qobject_cast<QLabel *>(child(hosted, CMessageDlg::IDC_TEXT))->text();
        // The queued answer is left in place, so done() stays false as well. Escape lets the
        // command return instead of blocking the test.
        if (m_answers.empty() || m_answers.front().input != input) {
            seen << QStringLiteral("unexpected");
            QTest::keyClick(hosted, Qt::Key_Escape);
            return;
        }
        // The answer is taken off the queue before meanwhile and the click run, so a frame that
        // opens as their result meets the next answer and not this one again.
        Answer a = m_answers.front();
        m_answers.pop_front();
        // Runs before the button is pressed, so the frame is still on screen and the window behind
        // it is in the state it has at that moment.
        if (a.meanwhile)
            a.meanwhile();
        if (input) {
            if (a.text.isNull()) {
                // Button 2 is Cancel and button 1, used below, is OK.
                button(hosted, 2)->click();
                return;
            }
            qobject_cast<QLineEdit *>(child(hosted, CInputDlg::IDC_EDIT))->setText(a.text);
            button(hosted, 1)->click();
        } else if (a.button == 0) {
            QTest::keyClick(hosted, Qt::Key_Escape);
        } else {
            button(hosted, a.button)->click();
        }
    }

    QTimer m_timer;
    std::deque<Answer> m_answers;
    // Guarded pointers turn null when their frame is destroyed, so a later frame created at the
    // same address is not taken for one already handled.
    QList<QPointer<QWidget>> m_handled;
};

} // namespace

class tst_bvlprofilemanager : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempEnv> env;
    QString folder; // the user profiles folder
    QString userFile;
    QString defaultFile;
    // Turns null if the window is deleted on its own, which lets cleanup() decide whether there is
    // anything left to delete.
    QPointer<CProfileManageDlg> dlg;

    // The model is one shared object that lives on between the tests, so each test calls initModel
    // to load its own files and registry values.
    CMainControl *model() const { return CMainControl::instance(); }

    void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Writes straight to the registry. The model learns of it with the next init, so this has to
    // come before initModel.
    void setCurrent(const QString &name)
    {
        const std::u16string text = name.toStdU16String();
        RegistryStore().setValue(RegHive::CurrentUser, kSubKey.toStdString(), "CurrentProfile", RegValue::fromUtf16(text));
    }
    // The model from the two files as they are now.
    void initModel()
    {
        QCOMPARE(model()->init(defaultFile, userFile, kSubKey, countCallback, &g_callbacks), S_OK);
    }
    // Expects an initialised model. A second call replaces the pointer, so the earlier window
    // should have been closed first.
    void open()
    {
        dlg = new CProfileManageDlg(nullptr);
        dlg->createAndShow();
    }
    QComboBox *list() const { return qobject_cast<QComboBox *>(child(dlg, CProfileManageDlg::IDC_PROFILES)); }
    QStringList entries() const
    {
        QStringList names;
        for (int i = 0; i < list()->count(); ++i)
            names << list()->itemText(i);
        return names;
    }
    // Selecting by program does not emit the signal that QComboBox keeps for the user's own
    // choice, so the handler is called by hand. It may ask about unsaved edits, so any answers
    // must be queued before. An unknown name gives index -1 and clears the selection.
    void pick(const QString &name)
    {
        list()->setCurrentIndex(list()->findText(name));
        dlg->OnProfileSelected();
    }
    bool enabled(int id) const { return button(dlg, id)->isEnabled(); }
    // Gives a null string when the file cannot be opened, which compares equal to an empty one.
    QString savedText() const
    {
        QFile f(userFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Loads the file into a helper of its own, so a check sees what is on disk and not the model's
    // memory. Keep the result in a local variable when a profile found in it is used beyond one
    // expression.
    CProfileHelper freshLoad() const
    {
        CProfileHelper fresh;
        fresh.loadFile(userFile);
        return fresh;
    }
    // Edits a DSCP cell of the first program row as the user does: open, type, Enter.
    void typeDscp(const QString &text)
    {
        ReportGrid *g = dlg->grids()->programGrid();
        // Column 4 of the program grid holds the DSCP value. The row must exist, and a value the
        // grid refuses opens a message before endEdit returns.
        QVERIFY(g->beginEdit(0, 4));
        g->setEditorText(text);
        g->endEdit();
    }
    // Reads the cell in the grid, not the stored profile, so it shows edits that have not been
    // saved yet.
    quint32 dscpOfFirstRow() const
    {
        return quint32(static_cast<const ReportNumberCell *>(dlg->grids()->programGrid()->record(0)->item(4))->value());
    }
    // The folder refuses every write, even to a user whom permissions do not bind: it is
    // replaced by a plain file of the same name.
    void makeFolderUnwritable()
    {
        // The folder is moved away first to free its name. Nothing can then be created below a
        // path that is a plain file, and the user profiles file is kept intact in the renamed
        // folder.
        QVERIFY(QDir().rename(folder, folder + QStringLiteral(".away")));
        writeFile(folder, "not a folder");
    }
    void makeFolderWritable()
    {
        // The plain file has to go first, because QDir::rename does not replace an existing entry.
        // The folder returns with the profiles file it had before.
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().rename(folder + QStringLiteral(".away"), folder));
    }
    // The message for a failed write: its text followed by the code as a signed decimal. E_FAIL is
    // 0x80004005, so the message ends in -2147467259.
    static QString saveFailure()
    {
        return LoadResString(22068) + QStringLiteral(",Hresult:") + QString::number(qint32(E_FAIL));
    }

private slots:
    void init()
    {
        env = std::make_unique<TempEnv>();
        CRegHelper::resetForTest();
        CAppHelper::resetForTest();
        // Points the program search at a folder below the temporary root, so the programs
        // installed on the test machine play no part.
        CAppHelper::Instance()->setStartMenuFolders({env->root() + QStringLiteral("/apps")}, {});
        folder = env->root() + QStringLiteral("/user");
        QVERIFY(QDir().mkpath(folder));
        userFile = folder + QStringLiteral("/Profile.xml");
        defaultFile = env->root() + QStringLiteral("/Profile-Default.xml");
        // Default has an app rule with DSCP 46 and a content-type rule. Work below has an app rule
        // with DSCP 10 and no content-type rule, and Home has no rules at all; the tests rely on
        // these differences.
        writeFile(defaultFile, "<profiles><profile name=\"Default\" description=\"d\">"
                               "<map type=\"app\"><treat target=\"game.exe\" ref-path=\"C:\\Games\" priority=\"3\" dscp=\"46\"/></map>"
                               "<map type=\"content-type\"><treat target=\"video\" priority=\"2\"/></map>"
                               "</profile></profiles>");
        writeFile(userFile, "<profiles><profile name=\"Work\" description=\"w\">"
                            "<map type=\"app\"><treat target=\"tool.exe\" ref-path=\"D:\\Tools\" priority=\"1\" dscp=\"10\"/></map>"
                            "</profile><profile name=\"Home\"/></profiles>");
        // Work is the current profile in each test unless it is set otherwise before initModel: it
        // cannot be deleted, and saving it calls the host.
        setCurrent(QStringLiteral("Work"));
        g_callbacks = 0;
    }
    void cleanup()
    {
        if (dlg) {
            // A test that stops in the middle can leave the guard flag set, so it is cleared
            // before the window is destroyed.
            dlg->grids()->cellMessageShowing = false;
            delete dlg;
        }
        // Carries out deletions that are still queued, so none of them waits into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Only policyInForce writes this value; the result is not checked, because in the other
        // tests there is nothing to delete.
        RegistryStore().deleteValue(RegHive::CurrentUser, CMainControl::kPolicyKey.toStdString(), "ProfileContent");
        CAppHelper::resetForTest();
        env.reset();
    }

    void openingWithNoProfileAnywhere();
    void openingSelectsTheCurrentProfile();
    void currentNameInOtherCaseSelectsNothing();
    void policyInForce();
    void saveCallsTheHostOnlyForTheCurrentProfile_data();
    void saveCallsTheHostOnlyForTheCurrentProfile();
    void saveThenAFreshLoadShowsTheRules();
    void yesAfterEditingADefaultProfileStoresACopy();
    void newWritesAnEmptyProfile();
    void renameOfTheCurrentProfile();
    void renameKeepsTheModifiedFlag();
    void deleteSelectsTheFirstEntryWithoutAQuestion();
    void deleteIsRefusedForTheCurrentProfile();
    void closeAsksAboutEdits_data();
    void closeAsksAboutEdits();
    void tabs();
    void addressCellsByMouse();
    void storedPosition_data();
    void storedPosition();
    void refusedDscpKeepsTheValue();
    void messageGuard();
    void failedWritesAreShown_data();
    void failedWritesAreShown();
    void failedCopyLeavesNoCopyBehind();
};

// Missing files are no error for init, which still returns S_OK. The window opens with nothing
// selected and empty grids, even the content grid, which has two standard rows once a profile is
// selected.
void tst_bvlprofilemanager::openingWithNoProfileAnywhere()
{
    QVERIFY(QFile::remove(defaultFile));
    QVERIFY(QFile::remove(userFile));
    initModel();
    open();
    QCOMPARE(list()->count(), 0);
    QCOMPARE(list()->currentIndex(), -1);
    QVERIFY(!dlg->selectedProfile());
    for (ReportGrid *g : {dlg->grids()->programGrid(), dlg->grids()->addressGrid(), dlg->grids()->contentGrid()})
        QCOMPARE(g->recordCount(), 0);
    QVERIFY(!enabled(CProfileManageDlg::IDC_SAVE));
    QVERIFY(!enabled(CProfileManageDlg::IDC_RENAME));
    QVERIFY(!enabled(CProfileManageDlg::IDC_DELETE));
    // New and Copy do not depend on a selection, so they stay enabled while Save, Rename and
    // Delete are off.
    QVERIFY(enabled(CProfileManageDlg::IDC_NEW));
    QVERIFY(enabled(CProfileManageDlg::IDC_COPY));
    // A rule can be added without a selected profile, and it counts as an edit that closing has to
    // ask about.
    dlg->grids()->addRule(RULE_APP);
    QVERIFY(dlg->modified());
    // Yes saves nothing (there is no profile to copy from) and the window closes.
    User user;
    user.answer(CMessageDlg::IDC_YES);
    dlg->OnCancel();
    QCOMPARE(user.seen, QStringList{LoadResString(22066)});
    QVERIFY(dlg->isHidden());
    QVERIFY(!QFile::exists(userFile));
    QVERIFY(model()->userList().isEmpty());
}

void tst_bvlprofilemanager::openingSelectsTheCurrentProfile()
{
    initModel();
    open();
    // Default profiles come first, then the user profiles in the order of their file.
    QCOMPARE(entries(), (QStringList{QStringLiteral("Default"), QStringLiteral("Work"), QStringLiteral("Home")}));
    QCOMPARE(list()->currentText(), QStringLiteral("Work"));
    QCOMPARE(dlg->selectedProfile()->name, QStringLiteral("Work"));
    QVERIFY(!dlg->selectedReadOnly());
    QCOMPARE(qobject_cast<QLineEdit *>(child(dlg, CProfileManageDlg::IDC_DESCRIPTION))->text(), QStringLiteral("w"));
    QCOMPARE(dlg->grids()->programGrid()->recordCount(), 1);
    // No content-type rule: the two standard rows, and the profile is not taken as edited.
    QCOMPARE(dlg->grids()->contentGrid()->recordCount(), 2);
    QVERIFY(!dlg->modified());
    QVERIFY(!enabled(CProfileManageDlg::IDC_SAVE));
    QVERIFY(enabled(CProfileManageDlg::IDC_RENAME));
    QVERIFY(!enabled(CProfileManageDlg::IDC_DELETE)); // the current profile
    QCOMPARE(dlg->windowTitle(), LoadResString(22105));
    // The window has registered itself with the model, so closing the main window can reach it.
    QCOMPARE(model()->openWindows().size(), 1);
}

// The model finds the current profile ignoring case, but the list is matched exactly. "WORK" is
// therefore current for the model while the window shows no selection and empty grids.
void tst_bvlprofilemanager::currentNameInOtherCaseSelectsNothing()
{
    setCurrent(QStringLiteral("WORK"));
    initModel();
    QCOMPARE(model()->currentProfile(), QStringLiteral("WORK")); // the model finds it ignoring case
    open();
    QCOMPARE(list()->currentIndex(), -1);
    QVERIFY(!dlg->selectedProfile());
    QCOMPARE(dlg->grids()->programGrid()->recordCount(), 0);
    QCOMPARE(dlg->grids()->contentGrid()->recordCount(), 0);
}

void tst_bvlprofilemanager::policyInForce()
{
    const QString policy = QStringLiteral("<profiles><profile name=\"Corp\"/><profile name=\"Corp2\"/></profiles>");
    RegistryStore().setValue(RegHive::CurrentUser, CMainControl::kPolicyKey.toStdString(), "ProfileContent",
                             RegValue::fromUtf16(policy.toStdU16String()));
    initModel();
    open();
    // The current policy profile Corp heads the list; Corp2 does not appear. The other profiles
    // are still listed, but the list is disabled, so the selection stays on Corp.
    QCOMPARE(entries(), (QStringList{QStringLiteral("Corp"), QStringLiteral("Default"), QStringLiteral("Work"), QStringLiteral("Home")}));
    QVERIFY(!list()->isEnabled());
    QCOMPARE(list()->currentText(), QStringLiteral("Corp"));
    QVERIFY(dlg->selectedReadOnly());
    QVERIFY(!enabled(CProfileManageDlg::IDC_RENAME));
    QVERIFY(!enabled(CProfileManageDlg::IDC_DELETE));
    // Adding a rule is possible even in a read-only profile, and it counts as an edit.
    dlg->grids()->addRule(RULE_URL);
    QVERIFY(!enabled(CProfileManageDlg::IDC_SAVE)); // read-only: only a copy keeps the edits
}

// Both rows save the same edit; only the current profile matters to the host, so saving Home must
// not call it.
void tst_bvlprofilemanager::saveCallsTheHostOnlyForTheCurrentProfile_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("callbacks");
    QTest::newRow("current") << QStringLiteral("Work") << 1;
    QTest::newRow("other") << QStringLiteral("Home") << 0;
}

void tst_bvlprofilemanager::saveCallsTheHostOnlyForTheCurrentProfile()
{
    QFETCH(QString, profile);
    QFETCH(int, callbacks);
    initModel();
    open();
    pick(profile);
    // Changing the description alone is enough to mark the profile as edited and to enable Save.
    qobject_cast<QLineEdit *>(child(dlg, CProfileManageDlg::IDC_DESCRIPTION))->setText(QStringLiteral("new words"));
    QVERIFY(enabled(CProfileManageDlg::IDC_SAVE));
    button(dlg, CProfileManageDlg::IDC_SAVE)->click();
    QCOMPARE(g_callbacks, callbacks);
    QVERIFY(!dlg->modified());
    QVERIFY(!enabled(CProfileManageDlg::IDC_SAVE));
    QCOMPARE(freshLoad().findProfile(profile)->description, QStringLiteral("new words"));
}

// Follows edits from two grids and the description through Save into the file and back into a
// newly opened window. DSCP 46 replaces the stored 10, and the reference path, which was not
// edited, must survive.
void tst_bvlprofilemanager::saveThenAFreshLoadShowsTheRules()
{
    initModel();
    open();
    typeDscp(QStringLiteral("46"));
    qobject_cast<QLineEdit *>(child(dlg, CProfileManageDlg::IDC_DESCRIPTION))->setText(QStringLiteral("edited"));
    dlg->grids()->addRule(RULE_URL);
    ReportGrid *urls = dlg->grids()->addressGrid();
    QVERIFY(urls->beginEdit(0, 4));
    urls->setEditorText(QStringLiteral("www.example.com"));
    // Save while the editor is still open: what it holds is taken.
    button(dlg, CProfileManageDlg::IDC_SAVE)->click();
    // Save has cleared the modified flag, so closing opens no question; no User is waiting here to
    // answer one.
    dlg->OnCancel(); // nothing left to ask
    QVERIFY(dlg->isHidden());

    const CProfileHelper fresh = freshLoad();
    const BvlProfile *work = fresh.findProfile(QStringLiteral("Work"));
    QVERIFY(work);
    QCOMPARE(work->description, QStringLiteral("edited"));
    QCOMPARE(work->appRules.size(), 1);
    QCOMPARE(work->appRules.first().dscp, 46u);
    QCOMPARE(work->appRules.first().refPath, QStringLiteral("D:\\Tools"));
    QCOMPARE(work->urlRules.size(), 1);
    QCOMPARE(work->urlRules.first().target, QStringLiteral("www.example.com"));
    // The file had no content-type rule for Work. The two standard rows on display are written
    // along with the rest when the profile is saved.
    QCOMPARE(work->contentTypeRules.size(), 2);
    QVERIFY(fresh.findProfile(QStringLiteral("Home")));
    // The window that opens next shows the same.
    initModel();
    // The model was initialised again just before, so the new window can only show what Save put
    // into the file.
    open();
    QCOMPARE(dscpOfFirstRow(), 46u);
    QCOMPARE(dlg->grids()->addressGrid()->record(0)->item(4)->text(), QStringLiteral("www.example.com"));
}

void tst_bvlprofilemanager::yesAfterEditingADefaultProfileStoresACopy()
{
    initModel();
    open();
    pick(QStringLiteral("Default"));
    QVERIFY(dlg->selectedReadOnly());
    typeDscp(QStringLiteral("5"));
    QVERIFY(dlg->modified());
    QVERIFY(!enabled(CProfileManageDlg::IDC_SAVE));
    // Leaving it: Yes, then a name for the copy.
    User user;
    // The answers follow the order of the frames: first the question about the edits, then the
    // name for the copy, because a default profile cannot be saved in place.
    user.answer(CMessageDlg::IDC_YES);
    user.type(QStringLiteral("Mine"));
    pick(QStringLiteral("Home"));
    QCOMPARE(user.seen, (QStringList{LoadResString(22066), QStringLiteral("input: ") + LoadResString(22047)}));
    // Storing the copy does not take over the selection: the window ends up at Home, the profile
    // that was picked, with the copy Mine as the last entry.
    QCOMPARE(list()->currentText(), QStringLiteral("Home"));
    QCOMPARE(dlg->selectedProfile()->name, QStringLiteral("Home"));
    QCOMPARE(entries().last(), QStringLiteral("Mine"));
    const CProfileHelper fresh = freshLoad();
    const BvlProfile *copy = fresh.findProfile(QStringLiteral("Mine"));
    QVERIFY(copy);
    QCOMPARE(copy->appRules.first().dscp, 5u);
    QCOMPARE(copy->appRules.first().target, QStringLiteral("game.exe"));
    // The default profile in memory keeps its 46; the edit to 5 exists in the copy alone.
    QCOMPARE(model()->defaultList().profiles().first().appRules.first().dscp, 46u);
}

void tst_bvlprofilemanager::newWritesAnEmptyProfile()
{
    // Starts without a user file, so the bytes compared below come from New alone.
    QVERIFY(QFile::remove(userFile));
    initModel();
    open();
    User user;
    user.type(QStringLiteral("N"));
    button(dlg, CProfileManageDlg::IDC_NEW)->click();
    QVERIFY(user.done());
    QFile f(userFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The exact form of the file: a UTF-8 byte order mark, the XML declaration and no line breaks.
    // A profile without rules is written as a single empty element, with its description present
    // though empty.
    QCOMPARE(f.readAll(), QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                     "<profiles><profile name=\"N\" description=\"\"/></profiles>"));
    QCOMPARE(list()->currentText(), QStringLiteral("N"));
    QCOMPARE(dlg->selectedProfile()->name, QStringLiteral("N"));
    QCOMPARE(dlg->grids()->contentGrid()->recordCount(), 2); // shown, not stored
    QVERIFY(!dlg->modified());
    // New selects the profile but does not make it the current one, so it may be deleted.
    QVERIFY(enabled(CProfileManageDlg::IDC_DELETE));
}

void tst_bvlprofilemanager::renameOfTheCurrentProfile()
{
    initModel();
    open();
    User user;
    user.type(QStringLiteral("Office"));
    button(dlg, CProfileManageDlg::IDC_RENAME)->click();
    // The renamed profile keeps its place in the list. The name of the current profile follows in
    // the model and in the registry, so the next start finds it, and the host is not called for a
    // mere rename.
    QCOMPARE(entries(), (QStringList{QStringLiteral("Default"), QStringLiteral("Office"), QStringLiteral("Home")}));
    QCOMPARE(list()->currentText(), QStringLiteral("Office"));
    QCOMPARE(model()->currentProfile(), QStringLiteral("Office"));
    QCOMPARE(CRegHelper::Instance()->GetString(QString(), QStringLiteral("CurrentProfile")), QStringLiteral("Office"));
    QCOMPARE(g_callbacks, 0);
    QVERIFY(freshLoad().findProfile(QStringLiteral("Office")));
    QVERIFY(!freshLoad().findProfile(QStringLiteral("Work")));
}

void tst_bvlprofilemanager::renameKeepsTheModifiedFlag()
{
    initModel();
    open();
    // Home is not the current profile, so renaming it must leave Work as the current one.
    pick(QStringLiteral("Home"));
    dlg->grids()->addRule(RULE_APP);
    User user;
    user.type(QStringLiteral("Away"));
    button(dlg, CProfileManageDlg::IDC_RENAME)->click();
    QVERIFY(dlg->modified());
    QVERIFY(enabled(CProfileManageDlg::IDC_SAVE));
    QCOMPARE(model()->currentProfile(), QStringLiteral("Work"));
    // Picking another profile now asks about the edits.
    user.answer(CMessageDlg::IDC_NO);
    pick(QStringLiteral("Work"));
    QCOMPARE(user.seen.last(), LoadResString(22066));
    QVERIFY(user.done());
}

void tst_bvlprofilemanager::deleteSelectsTheFirstEntryWithoutAQuestion()
{
    initModel();
    open();
    pick(QStringLiteral("Home"));
    dlg->grids()->addRule(RULE_APP); // edits of the deleted profile are not asked about
    QVERIFY(enabled(CProfileManageDlg::IDC_DELETE));
    User user;
    // One answer for the confirmation of the delete. A further question about the edits would find
    // the queue empty and be noted as unexpected.
    user.answer(CMessageDlg::IDC_YES);
    button(dlg, CProfileManageDlg::IDC_DELETE)->click();
    QCOMPARE(user.seen, QStringList{LoadResString(22008)});
    QCOMPARE(entries(), (QStringList{QStringLiteral("Default"), QStringLiteral("Work")}));
    // The selection moves to the first entry, Default, and the pending edits go with the deleted
    // profile.
    QCOMPARE(list()->currentIndex(), 0);
    QCOMPARE(dlg->selectedProfile()->name, QStringLiteral("Default"));
    QVERIFY(!dlg->modified());
    QVERIFY(!freshLoad().findProfile(QStringLiteral("Home")));
    QVERIFY(freshLoad().findProfile(QStringLiteral("Work")));
}

void tst_bvlprofilemanager::deleteIsRefusedForTheCurrentProfile()
{
    initModel();
    open();
    QVERIFY(!enabled(CProfileManageDlg::IDC_DELETE));
    // A No keeps the profile.
    pick(QStringLiteral("Home"));
    User user;
    user.answer(CMessageDlg::IDC_NO);
    // Home is not the current profile, so the handler gets as far as its question; the No then
    // leaves the list and the model as they were.
    dlg->OnDeleteProfile();
    QCOMPARE(entries().size(), 3);
    QVERIFY(model()->userList().findProfile(QStringLiteral("Home")));
}

// The file starts with DSCP 10 and the test types 12. Yes closes with 12 stored, No closes with
// 10, and Escape leaves both the window open and the file at 10.
void tst_bvlprofilemanager::closeAsksAboutEdits_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<quint32>("storedDscp");
    QTest::newRow("Yes saves") << int(CMessageDlg::IDC_YES) << true << 12u;
    QTest::newRow("No drops") << int(CMessageDlg::IDC_NO) << true << 10u;
    QTest::newRow("Escape stays") << 0 << false << 10u;
}

void tst_bvlprofilemanager::closeAsksAboutEdits()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(quint32, storedDscp);
    initModel();
    open();
    typeDscp(QStringLiteral("12"));
    User user;
    user.answer(answer);
    button(dlg, CProfileManageDlg::IDC_CLOSE)->click();
    QCOMPARE(user.seen, QStringList{LoadResString(22066)});
    QCOMPARE(dlg->isHidden(), closed);
    // Read from the file, so in the Escape row the edit that is still open in the grid does not
    // count.
    QCOMPARE(freshLoad().findProfile(QStringLiteral("Work"))->appRules.first().dscp, storedDscp);
}

// Tabs 0, 1 and 2 show the program, address and content grids, one at a time. The label of the
// selected tab has its own colour and the others are grey.
void tst_bvlprofilemanager::tabs()
{
    initModel();
    open();
    CProfileManageGrids *g = dlg->grids();
    QCOMPARE(dlg->currentTab(), 0);
    QVERIFY(g->programGrid()->isVisible());
    QVERIFY(!g->addressGrid()->isVisible());
    QTest::mouseClick(child(dlg, CProfileManageDlg::IDC_TAB_ADDRESSES), Qt::LeftButton);
    QCOMPARE(dlg->currentTab(), 1);
    QVERIFY(g->addressGrid()->isVisible());
    QVERIFY(!g->programGrid()->isVisible());
    QCOMPARE(child(dlg, CProfileManageDlg::IDC_TAB_ADDRESSES)->palette().color(QPalette::WindowText), QColor(0x73, 0x97, 0x06));
    QCOMPARE(child(dlg, CProfileManageDlg::IDC_TAB_PROGRAMS)->palette().color(QPalette::WindowText), QColor(0x66, 0x66, 0x66));
    // A press on the last header column of the visible grid adds a row.
    QHeaderView *header = g->addressGrid()->horizontalHeader();
    const int last = g->addressGrid()->columnCountOf() - 1;
    // The press goes to the header's viewport at the middle of the last section: if it starts at x
    // = 300 and is 20 wide, the point is x = 310. Work has no address rules, so the count goes
    // from 0 to 1.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(last) + header->sectionSize(last) / 2, 5));
    QCOMPARE(g->addressGrid()->recordCount(), 1);
    QVERIFY(dlg->modified());
    QTest::mouseClick(child(dlg, CProfileManageDlg::IDC_TAB_CONTENT), Qt::LeftButton);
    QVERIFY(g->contentGrid()->isVisible());
    QVERIFY(!g->addressGrid()->isVisible());
}

void tst_bvlprofilemanager::addressCellsByMouse()
{
    // Addresses that are followed end up in this file, which is read at the end. The variable is
    // removed again below, so later tests are not affected.
    const QString recorder = env->root() + QStringLiteral("/urls.txt");
    qputenv("KORVANE_URL_RECORDER", recorder.toLocal8Bit());
    initModel();
    open();
    QCOMPARE(list()->palette().color(QPalette::Text), QColor(Qt::white));
    dlg->selectTab(1);
    ReportGrid *g = dlg->grids()->addressGrid();
    dlg->grids()->addRule(RULE_URL);
    // An empty address is typed, not followed.
    const QRect cell = g->visualRect(g->model()->index(0, 4));
    // The cell is still empty, so there is no text to hit and the click opens the editor.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(g->isEditing());
    g->setEditorText(QStringLiteral("www.example.com"));
    g->endEdit();
    // On its text the address is followed; past its text the cell is edited.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(8, cell.height() / 2));
    QVERIFY(!g->isEditing());
    // Four pixels from the right edge lie past the end of this short text, so the click edits
    // although the cell holds an address.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
    QVERIFY(g->isEditing());
    g->endEdit(true);
    qunsetenv("KORVANE_URL_RECORDER");
    QFile f(recorder);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().trimmed(), QByteArray("http://www.example.com"));
}

// 0xFFFFFFFF is -1 read as a signed number and marks a coordinate as not set. One such coordinate
// is enough to disregard the stored position as a whole.
void tst_bvlprofilemanager::storedPosition_data()
{
    QTest::addColumn<quint32>("x");
    QTest::addColumn<quint32>("y");
    QTest::addColumn<bool>("found");
    QTest::newRow("set") << 40u << 50u << true;
    QTest::newRow("x is -1") << 0xFFFFFFFFu << 50u << false;
    QTest::newRow("y is -1") << 40u << 0xFFFFFFFFu << false;
}

void tst_bvlprofilemanager::storedPosition()
{
    QFETCH(quint32, x);
    QFETCH(quint32, y);
    QFETCH(bool, found);
    initModel();
    // Written after initModel, because the empty sub key stands for the host key set by init, and
    // before open(), because the window looks for its position when it is created.
    CRegHelper::Instance()->SetDword(QString(), QStringLiteral("ProfileManage_x"), x);
    CRegHelper::Instance()->SetDword(QString(), QStringLiteral("ProfileManage_y"), y);
    open();
    QCOMPARE(dlg->storedPositionFound(), found);
    dlg->move(120, 130);
    // The corner of the window's own area, without the frame, taken before closing. OnCancel has
    // to store this very point, whether or not a position was found at opening. The cast below
    // brings back the sign of a negative coordinate.
    const QPoint corner = dlg->mapToGlobal(QPoint(0, 0));
    dlg->OnCancel();
    QCOMPARE(qint32(CRegHelper::Instance()->GetDword(QString(), QStringLiteral("ProfileManage_x"), 0)), corner.x());
    QCOMPARE(qint32(CRegHelper::Instance()->GetDword(QString(), QStringLiteral("ProfileManage_y"), 0)), corner.y());
}

void tst_bvlprofilemanager::refusedDscpKeepsTheValue()
{
    initModel();
    open();
    User user;
    bool flagged = false;
    // Runs while the refusal is on screen. The captured local is still alive then, because
    // typeDscp does not return before the message is closed.
    user.answer(1, [&] { flagged = dlg->grids()->cellMessageShowing; });
    // DSCP is a six-bit field, so 63 is the largest value and 64 the first to be refused. The cell
    // keeps the 10 from the file.
    typeDscp(QStringLiteral("64"));
    QCOMPARE(user.seen, QStringList{LoadResString(22013)});
    QVERIFY(flagged);
    QVERIFY(!dlg->grids()->cellMessageShowing);
    QCOMPARE(dscpOfFirstRow(), 10u);
}

void tst_bvlprofilemanager::messageGuard()
{
    initModel();
    open();
    // Home is not the current profile, so Delete would be allowed here: only the guard can stop
    // it.
    pick(QStringLiteral("Home"));
    const QByteArray before = savedText().toUtf8();
    // While a cell's refusal is on screen, every command of the window does nothing.
    User user;
    // Unguarded, these calls would open a frame, write the file, close the window or switch the
    // tab. The checks below rule out each of these.
    user.answer(1, [&] {
        dlg->OnNewProfile();
        dlg->OnCopyProfile();
        dlg->OnRenameProfile();
        dlg->OnDeleteProfile();
        dlg->OnSave();
        dlg->OnCancel();
        dlg->selectTab(2);
    });
    // Home has no program rules, so the new rule is row 0, the row edited next. It also sets the
    // modified flag that must still be set at the end.
    dlg->grids()->addRule(RULE_APP);
    ReportGrid *g = dlg->grids()->programGrid();
    QVERIFY(g->beginEdit(0, 4));
    // A leading zero is refused even though 7 itself is in range.
    g->setEditorText(QStringLiteral("07"));
    g->endEdit();
    QCOMPARE(user.seen, QStringList{LoadResString(22013)}); // no other frame opened
    QVERIFY(dlg->isVisible());
    QCOMPARE(dlg->currentTab(), 0);
    QCOMPARE(entries().size(), 3);
    QCOMPARE(savedText().toUtf8(), before);
    QVERIFY(dlg->modified());
}

void tst_bvlprofilemanager::failedWritesAreShown_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("New") << QStringLiteral("new");
    QTest::newRow("Rename") << QStringLiteral("rename");
    QTest::newRow("Delete") << QStringLiteral("delete");
    QTest::newRow("Save") << QStringLiteral("save");
}

void tst_bvlprofilemanager::failedWritesAreShown()
{
    QFETCH(QString, command);
    initModel();
    open();
    pick(QStringLiteral("Home"));
    dlg->grids()->addRule(RULE_URL);
    // Comes after initModel and open(), which need the readable file, and just before the command,
    // so the command's own write is the one that fails.
    makeFolderUnwritable();
    User user;
    // Queues the frames of each command in the order they open. New asks for a name and then about
    // the edits of Home, Rename asks for a name, Delete wants a confirmation, and Save asks
    // nothing.
    if (command == QLatin1String("new")) {
        user.type(QStringLiteral("N"));
        user.answer(CMessageDlg::IDC_NO); // the edits of Home are dropped
    } else if (command == QLatin1String("rename")) {
        user.type(QStringLiteral("Away"));
    } else if (command == QLatin1String("delete")) {
        user.answer(CMessageDlg::IDC_YES);
    }
    // Each command ends with the message about the failed write, so this answer comes last.
    user.answer(1); // the failure
    if (command == QLatin1String("new"))
        dlg->OnNewProfile();
    else if (command == QLatin1String("rename"))
        dlg->OnRenameProfile();
    else if (command == QLatin1String("delete"))
        dlg->OnDeleteProfile();
    else
        dlg->OnSave();
    // On a failure this prints the frames that were seen, which shows where the expected order
    // broke.
    QVERIFY2(user.done(), qPrintable(user.seen.join(QLatin1Char('|'))));
    QCOMPARE(user.seen.last(), saveFailure());
    // The change lives on in memory and reaches the file with the next successful write.
    makeFolderWritable();
    const CProfileHelper &users = model()->userList();
    if (command == QLatin1String("new"))
        QVERIFY(users.findProfile(QStringLiteral("N")));
    else if (command == QLatin1String("rename"))
        QVERIFY(users.findProfile(QStringLiteral("Away")));
    else if (command == QLatin1String("delete"))
        QVERIFY(!users.findProfile(QStringLiteral("Home")));
    else
        QVERIFY(dlg->modified()); // a failed save leaves the edits unsaved
    // Rename and a failed Save stay on Home with its edits pending. New and Delete have moved on
    // to another profile, so nothing is left unsaved.
    QCOMPARE(command == QLatin1String("rename") || command == QLatin1String("save"), dlg->modified());
}

// Unlike New, whose profile stays in memory after a failed write, a failed Copy is taken back: the
// list keeps its three entries and Work stays selected.
void tst_bvlprofilemanager::failedCopyLeavesNoCopyBehind()
{
    initModel();
    open();
    makeFolderUnwritable();
    User user;
    // The name for the copy first, then OK on the message about the failure.
    user.type(QStringLiteral("Copy of work"));
    user.answer(1);
    button(dlg, CProfileManageDlg::IDC_COPY)->click();
    QCOMPARE(user.seen.last(), saveFailure());
    QVERIFY(!model()->userList().findProfile(QStringLiteral("Copy of work")));
    QCOMPARE(list()->currentText(), QStringLiteral("Work"));
    QCOMPARE(entries().size(), 3);
    makeFolderWritable();
    // The next successful write does not bring the copy back.
    dlg->grids()->addRule(RULE_APP);
    dlg->OnSave();
    QVERIFY(!freshLoad().findProfile(QStringLiteral("Copy of work")));
    // Work and Home only. A copy still held in memory would have been written by this save and
    // raised the count to 3.
    QCOMPARE(freshLoad().count(), 2);
}

// Runs on a full QApplication, which the real windows, mouse clicks and modal frames of this test
// need.
QTEST_MAIN(tst_bvlprofilemanager)
#include "tst_bvlprofilemanager.moc"
