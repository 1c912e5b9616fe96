// A subject's two rows in one transaction.
#include "Subjects.h"

namespace store {

Result<qint32> addSubject(const ConnectionPtr &conn, const NewSubject &s)
{
    auto tx = Transaction::begin(conn);
    if (!tx)
        return tx.error();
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
    if (auto done = tx.value()->commit(); !done)
        return done.error();
    return kod.value();
}

} // namespace store
