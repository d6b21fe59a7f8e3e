// Velocast: the network accelerator. Runs without a window beside the client.

#include "AccSystem.h"
#include "CAcceleratorUI.h"
#include "CMui.h"
#include "CTrayNotifyWnd.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QWidget>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    (void)!::write(g_signalPipe[1], &byte, 1);
}

// The boxes: a real dialog, or with VELOCAST_MESSAGE_LOG a line in that file (tests).
int messageBox(const QString &caption, const QString &text, std::uint32_t style)
{
    const QByteArray log = qgetenv("VELOCAST_MESSAGE_LOG");
    if (!log.isEmpty()) {
        QFile file(QString::fromLocal8Bit(log));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write((caption + QStringLiteral(" | ") + text + QLatin1Char('\n')).toUtf8());
        return CMui::IDOK_;
    }
    const QMessageBox::Icon icon = (style & 0xF0) == CMui::MB_ICONERROR_ ? QMessageBox::Critical
                                   : (style & 0xF0) == 0x30              ? QMessageBox::Warning
                                                                         : QMessageBox::Information;
    QMessageBox box(icon, caption, text, QMessageBox::Ok);
    box.exec();
    return CMui::IDOK_;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Accelerator"));
    QApplication::setOrganizationName(QStringLiteral("Brannic Networks"));
    QApplication::setQuitOnLastWindowClosed(false);
    CMui::SetMessageBoxHandler(messageBox);

    // SIGTERM is WM_CLOSE; one that comes during start-up closes as soon as the window exists.
    if (::pipe(g_signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
            char byte;
            (void)!::read(g_signalPipe[0], &byte, 1);
            if (CTrayNotifyWnd *w = CAcceleratorUI::Instance().MainWindow())
                w->OnClose();
            else if (QWidget *dialog = QApplication::activeModalWidget())
                dialog->close(); // the repair offer during start-up: cancelled
        });
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }

    CAcceleratorUI &ui = CAcceleratorUI::Instance();
    if (ui.InitInstance(app.arguments().mid(1)))
        app.exec();
    const std::int32_t code = ui.ExitInstance();
    // An exit status holds 8 bits: the whole code goes to stderr.
    if (code != 0)
        std::fprintf(stderr, "velocast: exit code 0x%08X\n", unsigned(code));
    return CAcceleratorUI::ExitStatus(code);
}
