// Table PerPsyTst: the catalogue of tests.
#pragma once

#include "Store.h"

namespace store {

// Every catalogue row in the order the rows were entered; columns NumTst, NamTst, KolVopr, KolVar.
Result<RecordsetPtr> catalogueRows(const ConnectionPtr &conn);

// Adds a catalogue row (the database tool fills the table; the program only reads it).
Result<void> insertCatalogueRow(const ConnectionPtr &conn, int numTst, const QString &namTst, int kolVopr, int kolVar);

} // namespace store
