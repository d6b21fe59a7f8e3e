#include "FormFloatMessage.h"

#include "CornerNotices.h"
#include "Dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// As the balloon goes: no ✕ pressed, so nothing is activated; a stand-in that had the keys
// gives them back as every shell does.
void goesByItself(Dialog *dialog)
{
    dialog->close();
    dialog->deleteLater();
}

QTimer *balloonTime(const Dialog *dialog)
{
    return dialog->findChild<QTimer *>(QStringLiteral("balloonTime"));
}

// A floating message's shell around its page, hidden, with its text.
Dialog *floatingMessage(const QString &title, const QString &text)
{
    auto *page = new FormFloatMessage;
    auto *dialog = new Dialog(page, title, false, false, true, nullptr);
    dialog->setObjectName(QStringLiteral("floatingMessage"));
    dialog->hide();
    page->showMessage(text);
    return dialog;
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
    Dialog *dialog = floatingMessage(title, text);
    dialog->showInCorner();
    return dialog;
}

Dialog *FormFloatMessage::standInForBalloon(const QString &title, const QString &text, int ms)
{
    for (Dialog *d : CornerNotices::standIns()) {
        if (d->getTitle() == title && d->findChild<FormFloatMessage *>()->message() == text) {
            // Not shown twice: the newer balloon's time, from now or, waiting, from its showing.
            if (CornerNotices::isWaiting(d)) {
                balloonTime(d)->setInterval(ms);
            } else {
                d->raise();
                balloonTime(d)->start(ms);
            }
            return d;
        }
    }
    Dialog *dialog = floatingMessage(title, text);
    dialog->setBalloonStandIn(true);
    auto *time = new QTimer(dialog);
    time->setObjectName(QStringLiteral("balloonTime"));
    time->setSingleShot(true);
    time->setInterval(ms);
    QObject::connect(time, &QTimer::timeout, dialog, [dialog] { goesByItself(dialog); });
    // Its time counts from its showing: one that waits for a place loses none of it.
    QObject::connect(dialog, &Dialog::signalShownInCorner, time, QOverload<>::of(&QTimer::start));
    dialog->showInCorner();
    return dialog;
}
