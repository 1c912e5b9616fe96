// Waiting for the database without a frozen window.
#pragma once

#include "store/Result.h"
#include "store/Store.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;
struct MdlPsy;

namespace store {
class Session;
}

namespace waiting {

// How long a wait goes unannounced; after that the progress dialog shows.
inline constexpr int kQuietMs = 500;

// The object name of the progress dialog, for tests.
inline const QString kDialogName = QStringLiteral("dlgWait");

// What a wait ended by the user's «Отмена» reports when the work did not succeed.
inline const QString kCancelled = QStringLiteral("Ожидание базы данных прервано.");

// Runs `work` on a thread of its own while the windows keep painting. Until it ends no input reaches the windows;
// after kQuietMs a modal progress dialog says what is awaited and offers «Отмена». Cancelling calls `cancel` here,
// which must make the work end soon (store::Connection::abort), and waits for that end; true when cancelled. The
// work must not touch a window.
bool run(QWidget *parent, const QString &what, const std::function<void()> &work,
         const std::function<void()> &cancel = {});

// The same for a store call: its result, or the user's cancel as an error that says nothing was done for certain
// (`cancelledMessage`, which may add what the user can do next).
template <class T>
store::Result<T> run(QWidget *parent, const QString &what, const std::function<store::Result<T>()> &work,
                     const std::function<void()> &cancel = {}, const QString &cancelledMessage = kCancelled)
{
    std::optional<store::Result<T>> result;
    const bool cancelled =
        run(parent, what, std::function<void()>([&result, &work] { result.emplace(work()); }), cancel);
    if (cancelled && (!result || !*result))
        return store::Error{cancelledMessage};
    return std::move(*result);
}

// The same for work on an open connection: «Отмена» ends what waits on it.
template <class T>
store::Result<T> run(QWidget *parent, const QString &what, const store::ConnectionPtr &conn,
                     const std::function<store::Result<T>()> &work, const QString &cancelledMessage = kCancelled)
{
    return run<T>(
        parent, what, work,
        [&conn] {
            if (conn)
                conn->abort();
        },
        cancelledMessage);
}

// Opens the database as a screen does (store::Session::open), the connection made on a thread of its own under the
// wait; the opened step then runs on it here. Making a connection cannot be interrupted, so «Отмена» stops waiting
// for it at once: the attempt ends by its own time limit unseen, and what it brings is let go.
store::Result<store::ConnectionPtr> open(QWidget *parent, store::Session &session, MdlPsy &state,
                                         const QString &cancelledMessage = kCancelled);

} // namespace waiting
