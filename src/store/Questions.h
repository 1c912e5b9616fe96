// Table Psy: the questions of every test.
#pragma once

#include "Store.h"

#include <array>
#include <optional>

namespace store {

// The questions of one test by ascending NumVopr, equal numbers in the order they were entered; columns NumTst,
// NumVopr, Sent, Var1 to Var7, Bal1 to Bal7.
Result<RecordsetPtr> questionRows(const ConnectionPtr &conn, int numTst);

struct QuestionRow {
    int numTst = 0;
    int numVopr = 0;
    QString sent;
    std::array<std::optional<QString>, 7> var; // none: the cell stays empty
    std::array<std::optional<double>, 7> bal;
};

// Adds a question (the database tool fills the table; the program only reads it).
Result<void> insertQuestion(const ConnectionPtr &conn, const QuestionRow &row);

} // namespace store
