// The five tables, their columns and the order in which their rows were entered.
#pragma once

#include <QString>
#include <QStringList>

namespace store {

// The schema version this program writes and understands.
inline constexpr int kSchemaVersion = 1;

enum class Dialect { SQLite, PostgreSQL };

// CREATE statements for an empty database of the current version (the version row included).
QStringList schemaStatements(Dialect dialect);

// Every row remembers its place in the table: Person by its counter KoD, the others by RowNo.
// Reading "in natural order" orders by this column.
QString orderColumn(const QString &table);

// The columns each table must have (checked when a database is opened).
QStringList requiredColumns(const QString &table);
QStringList tableNames();

// Appends the natural row order to a SELECT text of the program: " ORDER BY <order column>" when the text
// has no ORDER BY of its own, otherwise ", <order column>" to break ties the same way.
QString withNaturalOrder(const QString &sql);

} // namespace store
