// A wait for the database on a thread of its own, under a progress dialog that can be cancelled.
#include "Waiting.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <memory>

namespace waiting {

bool run(QWidget *parent, const QString &what, const std::function<void()> &work, const std::function<void()> &cancel)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();

    // A short wait passes unannounced; the windows paint, and input waits until the work is done.
    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    quiet.start(kQuietMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    quiet.stop();

    bool cancelled = false;
    if (!thread->isFinished()) {
        QProgressDialog dialog(what, QStringLiteral("Отмена"), 0, 0, parent);
        dialog.setObjectName(kDialogName);
        dialog.setWindowTitle(QStringLiteral("Эвримо"));
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setMinimumDuration(0);
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
            if (cancelled)
                return;
            cancelled = true;
            dialog.setLabelText(QStringLiteral("Ожидание прерывается…"));
            dialog.show(); // canceling hides the dialog; it stays until the work has ended
            if (cancel)
                cancel();
        });
        dialog.show();
        if (!thread->isFinished())
            loop.exec();
        dialog.hide();
    }
    thread->wait();
    return cancelled;
}

} // namespace waiting
