// Tourel: the first-start guide.

#include "FormGuide.h"
#include "GuideSettings.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The wake-up call runs after the window has closed; the finish ends the program.
    app.setQuitOnLastWindowClosed(false);
    QTranslator translator;
    if (GuideSettings::loadTranslator(&translator))
        app.installTranslator(&translator);
    FormGuide guide;
    guide.show();
    return app.exec();
}
