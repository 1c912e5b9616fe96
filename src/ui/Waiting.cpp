// A wait for the database on a thread of its own, under a progress dialog that can be cancelled.
#include "Waiting.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <memory>

namespace waiting {

namespace {

// How a cancel ends the wait.
enum class OnCancel {
    AwaitTheEnd, // `cancel` makes the work end, and the wait lasts until it has
    LeaveAtOnce, // the wait ends at once; the work goes on unseen and must hold nothing of the caller's
};

// Waits for the started `thread`, the windows painting, the dialog shown after kQuietMs; true when cancelled.
bool await(QWidget *parent, const QString &what, QThread &thread, const std::function<void()> &cancel,
           OnCancel onCancel)
{
    QEventLoop loop;
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);

    // A short wait passes unannounced; the windows paint, and input waits until the work is done.
    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    quiet.start(kQuietMs);
    if (!thread.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    quiet.stop();

    bool cancelled = false;
    if (!thread.isFinished()) {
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
            if (onCancel == OnCancel::LeaveAtOnce) {
                loop.quit();
                return;
            }
            dialog.setLabelText(QStringLiteral("Ожидание прерывается…"));
            dialog.show(); // canceling hides the dialog; it stays until the work has ended
            if (cancel)
                cancel();
        });
        dialog.show();
        if (!thread.isFinished())
            loop.exec();
        dialog.hide();
    }
    return cancelled;
}

} // namespace

bool run(QWidget *parent, const QString &what, const std::function<void()> &work, const std::function<void()> &cancel)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    const bool cancelled = await(parent, what, *thread, cancel, OnCancel::AwaitTheEnd);
    thread->wait();
    return cancelled;
}

bool runLeavable(QWidget *parent, const QString &what, std::function<void()> work)
{
    // The thread owns the work and what it holds; when the wait is left it deletes itself once it ends.
    auto left = std::make_shared<bool>(false); // read and written on the main thread only
    std::unique_ptr<QThread> thread(QThread::create(std::move(work)));
    QThread *own = thread.get();
    QObject::connect(own, &QThread::finished, own, [own, left] {
        if (*left)
            own->deleteLater();
    });
    thread->start();
    if (await(parent, what, *thread, {}, OnCancel::LeaveAtOnce) && !thread->isFinished()) {
        *left = true;
        (void)thread.release(); // the thread deletes itself when it ends
        return false;
    }
    thread->wait();
    return true;
}

} // namespace waiting
