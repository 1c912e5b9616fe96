// evrimo-printportraits: saves the printed portraits of stored subjects as PDF files.
#include "PrintPortraits.h"
#include "shell/ToolCommandLine.h"

#include <QGuiApplication>

int main(int argc, char **argv)
{
    // Painting needs a GUI application, but the tool never shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    cli::installQtRussianTranslations(app);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return printPortraitsMain(QCoreApplication::arguments(), out, err);
}
