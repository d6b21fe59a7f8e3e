#pragma once
// Header only: the tests that include it link the view library (Dialog).
// Answers the client's message boxes in a test: while it lives it watches for a Dialog that runs
// modally (or stands beside one), writes down its title, text and button texts, and presses the
// next queued button (-1: the title bar's close button). Without a queued answer a box is closed.
// Dialogs that hold a page rather than a message are left alone. A box that is not waited for
// is answered from the test's event loop: waitAnswered lets it run until the answers are in.

#include "Dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>

// The shell around a page; a shell not shown yet is no window of its own, so window() misses it.
inline Dialog *shellOf(QWidget *page)
{
    for (QWidget *up = page; up; up = up->parentWidget()) {
        if (auto *shell = qobject_cast<Dialog *>(up))
            return shell;
    }
    return nullptr;
}

// A click as the user makes it: through the window system, so a window that a modal box blocks
// does not take it.
inline void clickAsUser(QAbstractButton *button)
{
    QWidget *window = button->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      button->mapTo(window, button->rect().center()));
}

struct SeenDialog
{
    QString title;
    QString text;
    QStringList buttons;  // texts of the visible buttons, in order
};

class ModalAnswer : public QObject
{
public:
    explicit ModalAnswer(QList<int> answers = {})
        : m_answers(std::move(answers))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }

    QList<SeenDialog> seen;

    // Runs the event loop (bounded) until n boxes were answered and the last of them went.
    bool waitAnswered(int n, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([this, n] { return seen.size() >= n && (!m_last || !m_last->isVisible()); }, timeoutMs);
    }

private:
    // A message box: a shell whose own message page (text and numbered buttons) it is. A page's
    // own dialog (a job or batch window, the priority-frame question) is left to the test; a
    // message a page opens is its child, so only the message's own shell counts.
    static QTextBrowser *messageText(Dialog *dialog)
    {
        if (!dialog || !dialog->isVisible())
            return nullptr;
        for (QTextBrowser *t : dialog->findChildren<QTextBrowser *>(QStringLiteral("textBrowser"))) {
            auto *first = dialog->findChild<QAbstractButton *>(QStringLiteral("btn0"));
            if (t->window() == dialog && first && first->window() == dialog)
                return t;
        }
        return nullptr;
    }

    void tick()
    {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (dialog == m_last || !messageText(dialog)) {
            // Nothing modal to answer: a notice shown beside an open question (it blocks
            // nothing, so it is not modal) is answered once the question is. A waited notice that
            // a question came over while it was open is answered too: the question is the test's,
            // and the notice's own loop holds the test until the notice ends.
            const bool questionInFront = dialog && !messageText(dialog);
            dialog = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<Dialog *>(top);
                if (box && (!box->isModal() || questionInFront) && messageText(box) && !m_answered.contains(box))
                    dialog = box;
            }
        }
        QTextBrowser *text = messageText(dialog);
        if (!text || dialog == m_last)
            return;
        m_last = dialog;
        m_answered << dialog;
        SeenDialog record;
        record.title = dialog->getTitle();
        record.text = text->toPlainText();
        for (const char *name : {"btn0", "btn1", "btn2"}) {
            auto *button = dialog->findChild<QAbstractButton *>(QLatin1String(name));
            if (button && !button->isHidden())
                record.buttons << button->text();
        }
        seen << record;
        const int answer = m_answers.isEmpty() ? -1 : m_answers.takeFirst();
        QPointer<Dialog> target = dialog;
        // Pressed from the event loop the dialog runs, as a user's click would be.
        QTimer::singleShot(0, this, [target, answer] {
            if (!target)
                return;
            const QString name = answer < 0 ? QStringLiteral("closeBtn") : QStringLiteral("btn%1").arg(answer);
            if (auto *button = target->findChild<QAbstractButton *>(name))
                button->click();
        });
    }

    QList<int> m_answers;
    QTimer m_timer;
    QPointer<Dialog> m_last;
    QList<QPointer<Dialog>> m_answered;
};
