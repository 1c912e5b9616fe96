// The subject record: a new subject stored from the entry fields, or a stored subject found by its list line,
// with the scores kept for it.
#pragma once

#include "SubjectLines.h"
#include "base/Result.h"
#include "base/mdlPsy.h"
#include "store/Session.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace registration {

// The four choice lists of the registration screen; a choice is stored as its position counted from 1.
const QStringList &sexItems();
const QStringList &statusItems();
const QStringList &ageGroupItems();
const QStringList &educationItems();
// Positions selected when the lists are filled.
inline constexpr int kDefaultSex = 1;
inline constexpr int kDefaultStatus = 9;
inline constexpr int kDefaultAgeGroup = 6;
inline constexpr int kDefaultEducation = 6;

// The position (from 1) of the item that reads exactly `text`; 0 for a typed text that is not an item.
qint16 listPosition(const QStringList &items, const QString &text);

// A subject's line in the list of stored subjects: surname, first name and patronymic, one blank between.
QString subjectLine(const QString &famil, const QString &imya, const QString &otchest);

inline const QString kNamesMissing = QStringLiteral("Укажите фамилию, имя и отчество!");

// What the entry fields hold when "Дальше" registers a new subject.
struct SubjectEntry {
    QString famil, imya, otchest;             // stored exactly as typed
    QString sex, status, ageGroup, education; // the texts of the four choice fields
    bool operator==(const SubjectEntry &) const = default;
};

// A registration that has not succeeded yet: the entry and the submission identifier its every try carries. The
// same entry tried again keeps the identifier, so a registration whose reply was lost is not stored twice; another
// entry gets a new one.
struct PendingRegistration {
    SubjectEntry entry;
    QString submission;
};

// The message of the name check, or an empty text when all three names are given.
QString checkNames(const SubjectEntry &entry);

// The lines of every stored subject, sorted. Opens the database through the session. A subject whose stored code cannot
// be used (outside 1..2147483647) is listed with the reason after its names: "… — выбрать нельзя: код … вне
// допустимых пределов (от 1 до 2147483647)".
store::Result<SubjectLines> storedSubjectLines(store::Session &session, MdlPsy &state);
// The same on an open connection.
store::Result<SubjectLines> storedSubjectLines(const store::ConnectionPtr &conn);

// Stores a new subject (its Person row and a PsyP row of zeros) dated `today`, and makes it the current subject
// with all scores 0. On a failure the shared state is left as it was, and `pending` keeps the entry's identifier for
// the next try; on success it is emptied.
store::Result<void> registerNewSubject(store::Session &session, MdlPsy &state, const SubjectEntry &entry,
                                       const QDate &today, PendingRegistration &pending);
// The same on an open connection.
store::Result<void> registerNewSubject(const store::ConnectionPtr &conn, MdlPsy &state, const SubjectEntry &entry,
                                       const QDate &today, PendingRegistration &pending);

// Makes the stored subject whose list line equals `line` (both trimmed at the ends) the current subject and loads
// its scores; the last matching Person row wins. A subject without a row of scores gets a row of zeros. A row whose
// code cannot be used never matches; when it alone answers to the line (by its names or by its marked line), the
// choice is refused with the reason. On a failure (no such subject, an unusable code, a database error) the shared
// state is left as it was.
store::Result<void> chooseStoredSubject(store::Session &session, MdlPsy &state, const QString &line);
// The same on an open connection.
store::Result<void> chooseStoredSubject(const store::ConnectionPtr &conn, MdlPsy &state, const QString &line);

// The refusal of a choice with an empty line (nothing chosen), or an empty text: checked before the database opens.
QString checkChoice(const QString &line);

} // namespace registration
