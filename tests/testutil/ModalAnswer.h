#pragma once
// Header only: the tests that include it link the view library (Dialog).
// Answers the client's modal message boxes in a test: while it lives it watches for a Dialog that
// runs modally, writes down its title, text and button texts, and presses the next queued button
// (-1: the title bar's close button). Without a queued answer a box is closed. Dialogs that hold
// a page rather than a message are left alone.

#include "Dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTextBrowser>
#include <QTimer>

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

private:
    void tick()
    {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == m_last)
            return;
        // A page's own dialog (a job or batch window) is no message box: left to the test. A
        // message a page opens is its child, so only the message's own shell counts.
        QTextBrowser *text = nullptr;
        for (QTextBrowser *t : dialog->findChildren<QTextBrowser *>(QStringLiteral("textBrowser"))) {
            if (t->window() == dialog)
                text = t;
        }
        if (!text)
            return;
        m_last = dialog;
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
};
