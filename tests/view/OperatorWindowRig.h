#pragma once
// Header only: the main window as the login window leaves it for an operator with a 3ds Max
// project, and the boxes shown on it, for the tests of the boxes standing over it.

#include "Dialog.h"
#include "FormContinueOrCancel.h"
#include "MainWindow.h"
#include "ProjectTable.h"
#include "TablesProcess.h"
#include "TempEnv.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QTextBrowser>

// The window and its tables, each test its own data folder and registry.
struct OperatorWindow
{
    OperatorWindow()
    {
        w.setTablesProcess(&tables);
        w.setPluginPort(0);
        w.initView(nullptr, QString::fromUtf8("10001"), 5, 7, false);
        w.setUserName(QString::fromUtf8("u1"));
        const QJsonObject project{{QString::fromUtf8("PROJECT_SEQ_ID"), QString::fromUtf8("P1")}, {QString::fromUtf8("PROJECT_NAME"), QString::fromUtf8("城市")}, {QString::fromUtf8("RENDER_TYPE"), 2},
                                  {QString::fromUtf8("STATUS"), 1}, {QString::fromUtf8("MAX_MACHINE"), 20}};
        const QJsonObject body{{QString::fromUtf8("targetId"), QString::fromUtf8("-1")}, {QString::fromUtf8("total"), 1}, {QString::fromUtf8("page"), 1}, {QString::fromUtf8("rows"), QJsonArray{project}}};
        tables.getProjectTable()->parseProjectList(body);
    }
    TempEnv env;
    TablesProcess tables;
    MainWindow w;
};

// The operator's window shown on the screen, width wide.
inline bool showOperatorWindow(OperatorWindow &win, int width = 1160)
{
    win.w.setGeometry(QRect(60, 40, width, 720));
    win.w.show();
    return QTest::qWaitForWindowExposed(&win.w);
}

// The box on the window showing this text (a message) or naming this job (a priority question).
inline Dialog *boxShowing(QWidget *window, const QString &text)
{
    for (Dialog *box : window->findChildren<Dialog *>()) {
        if (!box->isVisible() || !box->isWindow())
            continue;
        auto *browser = box->findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
        if (browser && browser->window() == box && browser->toPlainText() == text)
            return box;
        auto *question = box->findChild<FormContinueOrCancel *>();
        if (question && question->window() == box && question->text().endsWith(text))
            return box;
    }
    return nullptr;
}
