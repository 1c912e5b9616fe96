// The reads behind an export of results: the subjects with their current scores, walked forward row by row.
#pragma once

#include "Store.h"

#include "base/ScoreSet.h"

#include <QDate>
#include <QList>

#include <optional>
#include <span>

namespace store {

// Which subjects an export takes: all, those registered between two dates (both included), those with the given
// codes, or both limits at once.
struct SubjectFilter {
    std::optional<QDate> from;
    std::optional<QDate> to;
    QList<qint32> codes; // empty: any code
};

// How many Person rows the filter takes.
Result<qint64> countExportSubjects(const ConnectionPtr &conn, const SubjectFilter &filter);

// The Person rows the filter takes, by code, each with the given score columns of its row of results (the row
// loadScores reads, subjectScoresRow; null when it has none). Columns KoD, Famil, Imya, Otchest, mf, NumStatus,
// NumVozGrup, NumTipObr, CurDate, then the score columns by their names.
Result<RecordsetPtr> exportSubjectRows(const ConnectionPtr &conn, const SubjectFilter &filter,
                                       std::span<const Sc> columns);

} // namespace store
