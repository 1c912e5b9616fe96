// The anonymous survey over table Ank: its items by row position, one respondent's answers, and adding them
// to the stored counts.
#pragma once

#include "store/Store.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <array>
#include <bitset>

namespace ank {

// Positions 1..9 follow an item's header row.
inline constexpr int kPositions = 9;
inline constexpr int kRowsPerItem = kPositions + 1;

enum class ItemKind { Single, Multiple };

struct Variant {
    bool offered = false; // a row stands behind the position and its text is not the "not in use" dash
    QString text;         // trimmed of blanks at both ends
};

struct Item {
    QString question;
    ItemKind kind = ItemKind::Single;
    std::array<Variant, kPositions + 1> positions{}; // index 1..9; index 0 unused

    bool anyOffered() const;
};

// One row of Ank as read; RowNo is the row's place in the table and identifies it when writing.
struct Row {
    qint64 rowNo = 0;
    QVariant resp;
    QVariant kolR;
};

// Text shown for a variant: blanks trimmed at both ends (other white space is part of the text).
QString trimBlanks(const QString &text);
// True for a variant text that marks a position not in use.
bool isUnusedMark(const QString &text);

class AnkSurvey {
public:
    // Reads the whole table in its natural order.
    static store::Result<AnkSurvey> load(const store::ConnectionPtr &conn);
    explicit AnkSurvey(QVector<Row> rows);

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    // Whole blocks of ten rows, counting a last block whose ninth position has no row (N = 9, 19, 29, ...).
    int itemCount() const { return (rowCount() + 1) / kRowsPerItem; }
    // Item ib (1..itemCount()).
    Item item(int ib) const;
    // The count stored for position p (1..9) of item ib, as read; null when the position has no row.
    QVariant storedCount(int ib, int position) const;

    // Replaces the respondent's answer to item ib. A single-choice item takes exactly one offered position
    // (none only when it offers none); a multiple-choice item any set of offered positions, empty included.
    // Returns false, changing nothing, for an answer the item cannot take.
    bool answer(int ib, const QList<int> &positions);
    QList<int> answerOf(int ib) const;

    // What this respondent adds: (RowNo, increment) for every row with an increment, in table order.
    QVector<std::pair<qint64, int>> increments() const;

    // Adds this respondent's increments to the counts stored now, all in one transaction: every answer is
    // stored or none. After a failure the answers stay as they are, so saving can be tried again; after a
    // success a second save adds nothing. The respondent's submission identifier, made with the survey, is
    // recorded in the same transaction: when the reply to a stored save was lost, the retry finds it and adds
    // nothing, and reports success.
    store::Result<void> save(const store::ConnectionPtr &conn);
    bool saved() const { return m_saved; }
    // The identifier every save of this respondent carries; one made elsewhere before the first try (a survey read
    // again for a retry) takes its place.
    const QString &submission() const { return m_submission; }
    void setSubmission(const QString &id) { m_submission = id; }

private:
    int headerRow(int ib) const { return (ib - 1) * kRowsPerItem; }
    QVector<Row> m_rows;
    QVector<std::bitset<kPositions + 1>> m_answers; // index ib; bit p set when position p was chosen
    bool m_saved = false;
    QString m_submission;
};

} // namespace ank
