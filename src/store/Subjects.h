// A new subject: its Person row and its PsyP row, made together.
#pragma once

#include "Persons.h"
#include "Scores.h"

namespace store {

// Stores the Person row and its PsyP row of zeros together, or neither; returns the new KoD. Refused, with nothing
// stored, when the code the database gives the row is past kLastKod.
Result<qint32> addSubject(const ConnectionPtr &conn, const NewSubject &subject);

} // namespace store
