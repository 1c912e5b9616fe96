// evrimo-printportraits: saves the printed portraits of stored subjects as PDF files.
#include "PrintPortraits.h"
#include "base/ToolCommandLine.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // Painting needs a GUI application, and the charts (graphics items) a widgets one, but the tool never shows a
    // window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    cli::installQtRussianTranslations(app);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return printPortraitsMain(QCoreApplication::arguments(), out, err);
}
