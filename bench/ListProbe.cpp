// Start-up, the registration screen and "Найти в списке" on the database in the working directory, then out:
// the memory the program holds with the list of stored subjects open. With --no-list the list is not filled,
// which gives the program's own share to set the list's against.
// Prints: the number of lines, the bytes the list's texts need (each line a QString of its own in one array),
// and the resident size once the list is up, in KiB.
#include "app/AppContext.h"
#include "app/ScreenFlow.h"
#include "app/Startup.h"
#include "app/frmTitM.h"
#include "registration/frmRegPerson.h"
#include "store/Session.h"
#include "ui/MessageBox.h"
#include "ui/Screens.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>

#include <malloc.h>

#include <cstdio>
#include <cstring>

namespace {

// What malloc hands out for a request of n bytes on 64-bit glibc.
qint64 chunk(qint64 n)
{
    return std::max<qint64>(32, (n + 8 + 15) & ~qint64(15));
}

qint64 listBytes(const QComboBox *cbo)
{
    qint64 bytes = chunk(qint64(sizeof(QString)) * cbo->count());
    for (int i = 0; i < cbo->count(); ++i)
        bytes += chunk(16 + 2 * (cbo->itemText(i).size() + 1));
    return bytes;
}

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    const bool fill = !(argc > 1 && std::strcmp(argv[1], "--no-list") == 0);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Evrimo"));
    QApplication::setApplicationName(QStringLiteral("Эвримо"));
    installRussianTranslations(app);
    AppContext context;
    context.boxes.answerInstead(); // a box would wait for a hand that is not there
    store::Session &session = context.session;
    ScreenFlow flow(context.screenContext());
    frmTitM main(context.screenContext());
    flow.attach(main);
    main.showMaximized();
    auto *reg = flow.show<frmRegPerson>();
    if (fill)
        reg->cmdFind_Click();
    // Let the windows show and paint, as the running program would, then take the measures with all of them up.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const auto *cbo = reg->findChild<QComboBox *>(QStringLiteral("Cbo4"));
    malloc_trim(0);
    std::printf("lines=%d list_bytes=%lld rss_kib=%lld\n", cbo->count(), static_cast<long long>(listBytes(cbo)),
                static_cast<long long>(residentKiB()));
    std::fflush(stdout);
    session.drop(); // the connection goes before the application that its driver lives in
    if (!context.boxes.shown().empty()) {
        std::fprintf(stderr, "%s\n", context.boxes.shown().front().text.toUtf8().constData());
        return 1;
    }
    return 0;
}
