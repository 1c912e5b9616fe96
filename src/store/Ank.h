// Table Ank: the questionnaire and its answer counts.
#pragma once

#include "Store.h"

namespace store {

// Every Ank row in the order the rows were entered; columns RowNo, Num, Resp, KolR.
Result<RecordsetPtr> ankRows(const ConnectionPtr &conn);

// Adds to the count of the row stored now (an empty count taken as none yet); false when the row is gone.
Result<bool> addToAnkCount(const ConnectionPtr &conn, qint64 rowNo, int add);

// Adds a questionnaire row (the database tool fills the table; the program only changes counts).
Result<void> insertAnkRow(const ConnectionPtr &conn, const QVariant &num, const QString &resp, int kolR);

} // namespace store
