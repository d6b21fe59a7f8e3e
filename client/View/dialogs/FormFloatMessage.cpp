#include "FormFloatMessage.h"

#include "Dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The balloons' stand-ins standing, the oldest first.
QList<QPointer<Dialog>> &balloonStandIns()
{
    static QList<QPointer<Dialog>> standing;
    standing.erase(std::remove_if(standing.begin(), standing.end(),
                                  [](const QPointer<Dialog> &d) { return !d || !d->isVisible(); }),
                   standing.end());
    return standing;
}

// As the balloon goes: no ✕ pressed, so nothing is activated; a stand-in that had the keys
// gives them back as every shell does.
void goesByItself(Dialog *dialog)
{
    dialog->close();
    dialog->deleteLater();
}
} // namespace

FormFloatMessage::FormFloatMessage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormFloatMessage"));
    setWindowTitle(QStringLiteral("Form"));
    resize(102, 60);
    setStyleSheet(QStringLiteral("#widget{\n\tbackground-color:#ffffff;\n}\n\n#label_Msg{\n\tcolor:#354052;\n\tfont:14px;\n"
                                 "\tfont-family:\"微软雅黑\";\n}\n"));
    auto *horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    auto *widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    horizontalLayout->addWidget(widget);
    auto *verticalLayout = new QVBoxLayout(widget);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(20, 20, 20, 20);
    label_Msg = new QLabel(QStringLiteral("TextLabel"), widget);
    label_Msg->setObjectName(QStringLiteral("label_Msg"));
    verticalLayout->addWidget(label_Msg);
}

void FormFloatMessage::showMessage(const QString &text)
{
    label_Msg->setGeometry(0, 0, 200, 108);
    // A fixed width keeps long texts wrapping inside the panel in any layout.
    label_Msg->setFixedWidth(200);
    label_Msg->setMinimumHeight(60);
    label_Msg->setWordWrap(true);
    label_Msg->setAlignment(Qt::AlignTop);
    label_Msg->setTextFormat(Qt::PlainText);
    label_Msg->setText(text);
}

QString FormFloatMessage::message() const
{
    return label_Msg->text();
}

QString FormFloatMessage::titleFor(const QString &productTitle)
{
    const QString name = productTitle.isEmpty() ? QCoreApplication::translate("LoginDlg", "Korvane") : productTitle;
    return QCoreApplication::translate("MainWindow", "%1消息").arg(name);
}

Dialog *FormFloatMessage::popUp(const QString &title, const QString &text)
{
    auto *page = new FormFloatMessage;
    auto *dialog = new Dialog(page, title, false, false, true, nullptr);
    dialog->setObjectName(QStringLiteral("floatingMessage"));
    dialog->hide();
    page->showMessage(text);
    dialog->showInCorner();
    return dialog;
}

Dialog *FormFloatMessage::standInForBalloon(const QString &title, const QString &text, int ms)
{
    for (const QPointer<Dialog> &d : balloonStandIns()) {
        if (d->getTitle() == title && d->findChild<FormFloatMessage *>()->message() == text) {
            d->raise();
            d->findChild<QTimer *>(QStringLiteral("balloonTime"))->start(ms);
            return d;
        }
    }
    if (balloonStandIns().size() >= kMaxBalloonStandIns)
        goesByItself(balloonStandIns().first());
    Dialog *dialog = popUp(title, text);
    auto *time = new QTimer(dialog);
    time->setObjectName(QStringLiteral("balloonTime"));
    time->setSingleShot(true);
    QObject::connect(time, &QTimer::timeout, dialog, [dialog] { goesByItself(dialog); });
    time->start(ms);
    balloonStandIns().append(dialog);
    return dialog;
}
