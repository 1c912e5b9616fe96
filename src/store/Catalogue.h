// Table PerPsyTst: the catalogue of tests.
#pragma once

#include "Store.h"
#include "base/ScoreSet.h"

namespace store {

// Every catalogue row in the order the rows were entered; columns NumTst, NamTst, KolVopr, KolVar, Instr.
Result<RecordsetPtr> catalogueRows(const ConnectionPtr &conn);

// Adds a catalogue row (the database tool fills the table; the program only reads it). An empty instruction is stored
// as none.
Result<void> insertCatalogueRow(const ConnectionPtr &conn, int numTst, const QString &namTst, int kolVopr, int kolVar,
                                const QString &instr = {});

// The instruction the subject reads before the first question of the catalogue's test `numTst` (any test the
// catalogue lists, scored or not): empty when the catalogue has none for it (a database built before instructions
// were kept, or content that gives none). Where the catalogue lists the test twice, the first row's is taken, as the
// selection screen takes it.
Result<QString> instructionOf(const ConnectionPtr &conn, int numTst);

} // namespace store
