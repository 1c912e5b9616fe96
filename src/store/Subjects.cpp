// A subject's two rows in one transaction.
#include "Subjects.h"

#include "Submissions.h"

namespace store {

Result<qint32> addSubject(const ConnectionPtr &conn, const NewSubject &s, const QString &submission)
{
    // The transaction stays open through every step below. Any early return destroys it
    // uncommitted, so the Person, PsyP and Submissions rows of this try are kept together or not
    // at all.
    auto tx = Transaction::begin(conn);
    if (!tx)
        return tx.error();
    // With no submission identifier, nothing is looked up and the answer is "none stored".
    // Otherwise the Submissions row is read on the same connection.
    const auto storedBefore = [&conn, &submission]() -> Result<std::optional<qint32>> {
        return submission.isEmpty() ? Result<std::optional<qint32>>(std::nullopt) : submittedSubject(conn, submission);
    };
    // A subject already stored under this identifier is returned as it is, and nothing is written.
    // A failed lookup is returned as its error.
    if (auto before = storedBefore(); !before || before.value())
        return before ? Result<qint32>(*before.value()) : Result<qint32>(before.error());
    auto stored = insertPerson(conn, s);
    if (!stored)
        return stored.error();
    const auto kod = readKod(stored.value());
    if (!kod) // the transaction rolls back: no Person row, and the counter stays where it was
        return Error{QStringLiteral("Нового испытуемого зарегистрировать нельзя: коды испытуемых исчерпаны, "
                                    "следующий ") +
                     kod.error().message + QStringLiteral(". Ничего не сохранено.")};
    if (auto row = insertZeroScores(conn, kod.value()); !row)
        return row.error();
    if (!submission.isEmpty()) {
        auto recorded = recordSubmission(conn, submission, kod.value());
        if (!recorded)
            return recorded.error();
        if (!recorded.value()) { // recorded by a try that ended meanwhile: this one's rows roll back
            // Resetting destroys the transaction, which rolls back this try's rows. The identifier
            // is then looked up again, outside it.
            tx.value().reset();
            auto before = storedBefore();
            // If the other try left no subject under the identifier, the user is asked to try
            // again. A failed lookup returns its own error.
            if (!before || !before.value())
                return before ? Result<qint32>(Error{QStringLiteral("Испытуемый не зарегистрирован: повторите "
                                                                    "попытку.")})
                              : Result<qint32>(before.error());
            return *before.value();
        }
    }
    if (auto done = tx.value()->commit(); !done)
        return done.error();
    return kod.value();
}

} // namespace store
