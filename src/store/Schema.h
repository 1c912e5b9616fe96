// The tables, their columns and the numbered steps that build them.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace store {

// The SQL spoken by the database: the embedded file or the classroom's server.
enum class Dialect { SQLite, PostgreSQL };

// One statement of a schema step: the same text for both dialects, or a text for each where they must differ.
class SchemaStatement {
public:
    SchemaStatement(QString both) : m_sqlite(both), m_postgres(std::move(both)) {}
    SchemaStatement(QString sqlite, QString postgres) : m_sqlite(std::move(sqlite)), m_postgres(std::move(postgres)) {}
    const QString &text(Dialect d) const { return d == Dialect::PostgreSQL ? m_postgres : m_sqlite; }

private:
    QString m_sqlite;
    QString m_postgres;
};

// The statements of each schema step, in order: step n (from 1) brings a database from version n - 1 to version n.
// Step 1 makes the five tables and the version table; step 2 the table of runs; step 3 the table of submissions (the
// identifiers of writes a retry could repeat); step 4 the tests' instructions (column Instr of PerPsyTst); step 5 the
// answers of the class sessions' runs in progress. A later step is added at the end and never changes.
using SchemaStep = QVector<SchemaStatement>;
using SchemaSteps = QVector<SchemaStep>;
const SchemaSteps &schemaSteps();

// The schema version this program writes and understands: its last step.
inline constexpr int kSchemaVersion = 5;

// The columns each table must have (checked when a database is opened), in the order a copy writes them.
QStringList requiredColumns(const QString &table);
QStringList tableNames();
// The column that keeps a table's rows in the order they were entered (Person: KoD, the others: RowNo).
QString orderColumn(const QString &table);

} // namespace store
