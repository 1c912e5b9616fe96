// evrimo-serve --tests N[,N...] (--codes KOD,... | --self-register) [...] (see --help).
#include "ServeTool.h"
#include "base/ToolCommandLine.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    // The application object must exist before serveMain, which connects to it and runs its event
    // loop; serveMain's result is the process's exit code.
    QCoreApplication app(argc, argv);
    cli::installQtRussianTranslations(app);
    QCoreApplication::setApplicationName(QStringLiteral("evrimo-serve"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return serveMain(QCoreApplication::arguments(), out, err);
}
