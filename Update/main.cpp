// Korvaneu-160401: brings the install folder and the plug-ins to the version the client names,
// then starts the client again.

#include "MainWindow.h"
#include "UpdateLog.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (argc < 2)
        return -1;
    QApplication app(argc, argv);
    if (argc == 3)
        qInstallMessageHandler(updaterMessageHandler);
    MainWindow window(QString::fromUtf8(argv[1]));
    window.show();
    return app.exec();
}
