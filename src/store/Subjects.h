// A new subject: its Person row and its PsyP row, made together.
#pragma once

#include "Persons.h"
#include "Scores.h"

namespace store {

// Stores the Person row and its PsyP row of zeros together, or neither; returns the new KoD. Refused, with nothing
// stored, when the code the database gives the row is past kLastKod. With a submission identifier (Submissions.h)
// the identifier is recorded in the same transaction, and a subject stored under it before is returned instead:
// the retry of a registration whose reply was lost adds nothing.
Result<qint32> addSubject(const ConnectionPtr &conn, const NewSubject &subject, const QString &submission = {});

} // namespace store
