#pragma once
// What the project job roads share: the farm's recorded bodies, widgets by name, the message boxes
// still open, a disk row by name and the farm's question for a job.

#include "BusinessHandlers.h"
#include "CommonFunc.h"
#include "DemoRender.h"
#include "Dialog.h"
#include "FarmReply.h"
#include "FarmServer.h"
#include "FormBatchAdded.h"
#include "FormContinueOrCancel.h"
#include "FormCreateProjectJob.h"
#include "FormJobList_offline.h"
#include "FormRerenderManual_Max.h"
#include "FormSkyDrive_offline.h"
#include "FormSubJobList_offline.h"
#include "LineEditRerenderNum.h"
#include "LoginDlg.h"
#include "MainWindow.h"
#include "ModalAnswer.h"
#include "ProjectJobHandlers.h"
#include "ProjectMode.h"
#include "QtRegistry.h"
#include "Screenshots.h"
#include "StackRig.h"
#include "SkyDriveBrowser.h"
#include "StartUp.h"
#include "StyledComboBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTranslator>
#include <QtTest>

namespace projectjobsroad {

inline QString s(const char *text)
{
    return QString::fromUtf8(text);
}

inline QStringList bodies(FarmServer &farm, int cmd)
{
    QStringList out;
    for (const ReceivedFrame &f : farm.framesFor(247, cmd))
        out << (f.checkOk ? QString::fromUtf8(f.body) : s("check value wrong"));
    return out;
}

template <typename T>
inline T *child(QObject *parent, const char *name)
{
    T *w = parent->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

// Message boxes still on screen: an answer is pressed from the event loop, so a box seen is gone
// only once this is 0.
inline int openBoxes()
{
    int open = 0;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<Dialog *>(top);
        // The farm's question after priority frames stays until it is answered.
        if (!dialog || !dialog->isVisible() || dialog->findChild<FormContinueOrCancel *>())
            continue;
        for (QWidget *text : dialog->findChildren<QWidget *>(QStringLiteral("textBrowser"))) {
            if (text->window() == dialog)
                ++open;
        }
    }
    return open;
}

inline int rowNamed(SkyDriveBrowser *browser, const QString &name)
{
    for (int i = 0; i < browser->rows().size(); ++i) {
        if (SkyDriveBrowser::displayName(browser->rows().at(i).file) == name)
            return i;
    }
    return -1;
}

inline Dialog *question(MainWindow *w, const QString &transId)
{
    for (FormContinueOrCancel *page : w->findChildren<FormContinueOrCancel *>()) {
        if (page->text().contains(transId))
            return shellOf(page);
    }
    return nullptr;
}

inline QVariantMap batch(int id, const char *name)
{
    return {{s("id"), id}, {s("name"), s(name)}};
}

// A new batch typed into the batch window and saved: the farm's answer "保存成功！" acknowledged.
inline void addBatch(FormBatchAdded *batchPage, const QString &typed)
{
    child<QLineEdit>(batchPage, "m_lineEditBatch")->setText(typed);
    ModalAnswer saved({0});
    child<QPushButton>(batchPage, "m_pushButtonOK")->click();
    QTRY_COMPARE_WITH_TIMEOUT(saved.seen.size(), 1, 10000);
    QCOMPARE(saved.seen.first().text, s("保存成功！"));
    QTRY_COMPARE_WITH_TIMEOUT(openBoxes(), 0, 20000);
}

} // namespace projectjobsroad
