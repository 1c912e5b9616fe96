// Start-up, the registration screen and "Найти в списке" on the database in the working directory, then out:
// the memory the program holds with the list of stored subjects open. With --no-list the list is not filled,
// which gives the program's own share to set the list's against.
#include "registration/frmRegPerson.h"
#include "shell/MessageBox.h"
#include "shell/Screens.h"
#include "shell/Startup.h"
#include "shell/frmTitM.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    const bool fill = !(argc > 1 && std::strcmp(argv[1], "--no-list") == 0);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Evrimo"));
    QApplication::setApplicationName(QStringLiteral("Эвримо"));
    installRussianTranslations(app);
    Msg::setTestMode(true); // a box would wait for a hand that is not there
    frmTitM main;
    main.showMaximized();
    auto *reg = Screens::show<frmRegPerson>();
    int lines = 0;
    if (fill) {
        reg->cmdFind_Click();
        lines = reg->findChild<QComboBox *>(QStringLiteral("Cbo4"))->count();
    }
    QTimer::singleShot(0, &app, &QApplication::quit);
    const int rc = QApplication::exec();
    if (!Msg::shown().empty()) {
        std::fprintf(stderr, "%s\n", Msg::shown().front().text.toUtf8().constData());
        return 1;
    }
    std::printf("%d\n", lines);
    return rc;
}
