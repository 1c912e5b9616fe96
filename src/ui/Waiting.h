// Waiting for the database without a frozen window.
#pragma once

#include "base/Result.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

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

// The same for work on an open connection (a store::ConnectionPtr): «Отмена» ends what waits on it.
template <class T, class Connection>
store::Result<T> run(QWidget *parent, const QString &what, const Connection &conn,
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

// Runs `work` on a thread of its own under the same wait, for work that cannot be interrupted: «Отмена» stops
// waiting at once and the work goes on unseen, so it must own all it uses. It is let go on the main thread when it
// ends. False when the wait was left.
bool runLeavable(QWidget *parent, const QString &what, std::function<void()> work);

// Makes a connection with `connect` (store::Session::connector: it owns a copy of the settings) under the wait.
// Making a connection cannot be interrupted, so «Отмена» stops waiting for it at once: the attempt ends by its own
// time limit unseen, and what it brings is let go.
template <class C>
store::Result<C> connect(QWidget *parent, std::function<store::Result<C>()> connect,
                         const QString &cancelledMessage = kCancelled)
{
    auto result = std::make_shared<std::optional<store::Result<C>>>();
    if (!runLeavable(parent, QStringLiteral("Подключение к базе данных…"),
                     [result, connect = std::move(connect)] { result->emplace(connect()); }))
        return store::Error{cancelledMessage};
    return std::move(**result);
}

} // namespace waiting
