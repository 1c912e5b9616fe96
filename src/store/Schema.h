// The five tables, their columns and the numbered steps that build them.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace store {

// The statements of each schema step, in order: step n (from 1) brings a database from version n - 1 to version n.
// Step 1 makes the five tables and the version table. A later step is added at the end and never changes.
using SchemaSteps = QVector<QStringList>;
const SchemaSteps &schemaSteps();

// The schema version this program writes and understands: its last step.
inline constexpr int kSchemaVersion = 1;

// The columns each table must have (checked when a database is opened).
QStringList requiredColumns(const QString &table);
QStringList tableNames();

} // namespace store
