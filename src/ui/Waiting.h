// Waiting for the database without a frozen window.
#pragma once

#include "base/Result.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace waiting {

// How long a wait goes unannounced; after that the progress dialog shows.
inline constexpr int kQuietMs = 500;

// The object name of the progress dialog, for tests.
inline const QString kDialogName = QStringLiteral("dlgWait");

// Runs `work` on a thread of its own while the windows keep painting. Until it ends no input reaches the windows;
// after kQuietMs a modal progress dialog says what is awaited and offers «Отмена». Cancelling calls `cancel` here,
// which must make the work end soon (store::Connection::abort), and waits for that end; true when cancelled. The
// work must not touch a window.
bool run(QWidget *parent, const QString &what, const std::function<void()> &work,
         const std::function<void()> &cancel = {});

// The same for a store call: its result, or the user's cancel as an error that says nothing was done for certain.
template <class T>
store::Result<T> run(QWidget *parent, const QString &what, const std::function<store::Result<T>()> &work,
                     const std::function<void()> &cancel = {})
{
    std::optional<store::Result<T>> result;
    const bool cancelled =
        run(parent, what, std::function<void()>([&result, &work] { result.emplace(work()); }), cancel);
    if (cancelled && (!result || !*result))
        return store::Error{QStringLiteral("Ожидание базы данных прервано.")};
    return *result;
}

} // namespace waiting
