// evrimo-export [--database FILE] --format xlsx|csv [...] OUTPUT (see --help).
#include "ExportTool.h"
#include "base/ToolCommandLine.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    cli::installQtRussianTranslations(app);
    QCoreApplication::setApplicationName(QStringLiteral("evrimo-export"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The return value of exportMain, one of the kExport exit codes, becomes the process's exit
    // status.
    return exportMain(QCoreApplication::arguments(), out, err);
}
