// The subject record and its stored results.
#include "SubjectRecord.h"

#include "store/PersonWalk.h"
#include "store/Store.h"
#include "store/Subjects.h"
#include "store/Submissions.h"

namespace registration {
namespace {

// The line of a subject whose stored code cannot be used: its names, and why it cannot be chosen.
const QString kCannotBeChosen = QStringLiteral(" — выбрать нельзя: ");

// Builds the same marked line that storedSubjectLines assembles piece by piece (names,
// kCannotBeChosen, reason), so that chooseStoredSubject can compare a chosen marked line with it.
QString unusableLine(const QString &line, const QString &why)
{
    return line + kCannotBeChosen + why;
}

} // namespace

// A function-local static is built on the first call and lives to the end of the program, so the
// returned reference stays valid. The screen stores positions from 1, so kDefaultSex = 1 selects
// "М".
const QStringList &sexItems()
{
    static const QStringList items{QStringLiteral("М"), QStringLiteral("Ж")};
    return items;
}

// fillList selects position minus one, so kDefaultStatus = 9 selects index 8, "Выпускник (работа
// по спец-ти)".
const QStringList &statusItems()
{
    static const QStringList items{
        QStringLiteral("Школьник старших классов"),
        QStringLiteral("Абитуриент"),
        QStringLiteral("Студент 1 - 3 курса"),
        QStringLiteral("Студент 4 - 6 курса"),
        QStringLiteral("Бакалавр"),
        QStringLiteral("Дипломник"),
        QStringLiteral("Магистр"),
        QStringLiteral("Аспирант"),
        QStringLiteral("Выпускник (работа по спец-ти)"),
        QStringLiteral("Выпускник (работа близкая к спец-ти)"),
        QStringLiteral("Выпускник (работа не по спец-ти)"),
        QStringLiteral("Временно безработный"),
    };
    return items;
}

// kDefaultAgeGroup = 6 selects index 5, "25 - 30 лет".
const QStringList &ageGroupItems()
{
    static const QStringList items{
        QStringLiteral("14 - 16 лет"),  QStringLiteral("16 - 18 лет"), QStringLiteral("18 - 20 лет"),
        QStringLiteral("20 - 22 года"), QStringLiteral("22 - 25 лет"), QStringLiteral("25 - 30 лет"),
        QStringLiteral("30 - 40 лет"),  QStringLiteral("40 - 50 лет"), QStringLiteral("Свыше 50 лет"),
    };
    return items;
}

// kDefaultEducation = 6 selects index 5, "Техническое".
const QStringList &educationItems()
{
    static const QStringList items{
        QStringLiteral("Неполное среднее"),
        QStringLiteral("Среднее общеобразовательное"),
        QStringLiteral("Среднее специальное"),
        QStringLiteral("Гуманитарное"),
        QStringLiteral("Экономическое"),
        QStringLiteral("Техническое"),
        QStringLiteral("Военное"),
        QStringLiteral("Музыкальное"),
        QStringLiteral("Медицинское"),
    };
    return items;
}

// Only an exact, case-sensitive match counts. "Абитуриент" at index 1 gives 2, while a typed
// "абитуриент" is not found (-1) and gives 0. Every list here has at most twelve items, so the
// qint16 holds the position.
qint16 listPosition(const QStringList &items, const QString &text)
{
    const auto i = items.indexOf(text);
    return static_cast<qint16>(i < 0 ? 0 : i + 1);
}

// Nothing is trimmed, so an empty patronymic leaves a trailing blank: ("А", "Б", "") gives "А Б ".
QString subjectLine(const QString &famil, const QString &imya, const QString &otchest)
{
    return famil + QLatin1Char(' ') + imya + QLatin1Char(' ') + otchest;
}

// A name made only of blanks counts as missing, although the names are later stored untrimmed.
QString checkNames(const SubjectEntry &entry)
{
    if (entry.famil.trimmed().isEmpty() || entry.imya.trimmed().isEmpty() || entry.otchest.trimmed().isEmpty())
        return kNamesMissing;
    return {};
}

// A failure to open is returned as it is. All the reading is done by the overload that takes a
// connection.
store::Result<SubjectLines> storedSubjectLines(store::Session &session, MdlPsy &state)
{
    auto conn = session.open(state);
    if (!conn)
        return conn.error();
    return storedSubjectLines(conn.value());
}

// If the walk fails, the lines gathered so far are dropped and only the error is returned.
store::Result<SubjectLines> storedSubjectLines(const store::ConnectionPtr &conn)
{
    SubjectLines lines;
    auto walked = store::walkPersonNames(conn, [&lines](const store::PersonNames &row) {
        // The view refers to a string literal, which lasts for the whole program, so it is still
        // valid each time append joins the parts into the one text.
        const QStringView blank = u" ";
        // A row whose code cannot be read is still listed, with the reason from readKod after its
        // names.
        if (const auto code = store::readKod(row.kod); !code)
            lines.append({row.famil, blank, row.imya, blank, row.otchest, kCannotBeChosen, code.error().message});
        else
            lines.append({row.famil, blank, row.imya, blank, row.otchest});
    });
    if (!walked)
        return walked.error();
    // The list is sorted once, after every row has been added, so its order does not depend on the
    // order of the walk.
    lines.sort();
    return lines;
}

// The names are checked before the database is opened, so an incomplete entry never reaches the
// server. The connection overload checks them again because it can also be called directly.
store::Result<void> registerNewSubject(store::Session &session, MdlPsy &state, const SubjectEntry &entry,
                                       const QDate &today, PendingRegistration &pending)
{
    if (const QString message = checkNames(entry); !message.isEmpty())
        return store::Error{message};
    auto conn = session.open(state);
    if (!conn)
        return conn.error();
    return registerNewSubject(conn.value(), state, entry, today, pending);
}

store::Result<void> registerNewSubject(const store::ConnectionPtr &conn, MdlPsy &state, const SubjectEntry &entry,
                                       const QDate &today, PendingRegistration &pending)
{
    if (const QString message = checkNames(entry); !message.isEmpty())
        return store::Error{message};
    // A new identifier is made when none is pending or when any of the seven entry fields differ
    // (the defaulted == compares all of them). Changing only the sex field therefore gets a new
    // identifier.
    if (pending.submission.isEmpty() || !(pending.entry == entry))
        pending = {entry, store::newSubmissionId()};
    // The names go in exactly as typed, the sex text is trimmed, and the other three choices go in
    // as list positions, where 0 means a typed text that is not in its list.
    const store::NewSubject subject{entry.famil,
                                    entry.imya,
                                    entry.otchest,
                                    entry.sex.trimmed(),
                                    listPosition(statusItems(), entry.status),
                                    listPosition(ageGroupItems(), entry.ageGroup),
                                    listPosition(educationItems(), entry.education),
                                    today};
    auto kod = store::addSubject(conn, subject, pending.submission);
    // On a failure, `pending` keeps its identifier for the next try and `state` is not touched.
    if (!kod)
        return kod.error();
    // `pending` is cleared only after a success, so the next registration starts with a fresh
    // identifier.
    pending = {};
    state.KoD = kod.value();
    state.Famil = entry.famil;
    state.Imya = entry.imya;
    state.Otchest = entry.otchest;
    // The shared state changes only after the subject has been stored.
    state.scores.zeroAll();
    return {};
}

// A line made only of blanks counts as nothing chosen.
QString checkChoice(const QString &line)
{
    return line.trimmed().isEmpty() ? QStringLiteral("Выберите испытуемого из списка!") : QString();
}

store::Result<void> chooseStoredSubject(store::Session &session, MdlPsy &state, const QString &line)
{
    if (const QString message = checkChoice(line); !message.isEmpty())
        return store::Error{message};
    auto conn = session.open(state);
    if (!conn)
        return conn.error();
    return chooseStoredSubject(conn.value(), state, line);
}

store::Result<void> chooseStoredSubject(const store::ConnectionPtr &conn, MdlPsy &state, const QString &line)
{
    if (const QString message = checkChoice(line); !message.isEmpty())
        return store::Error{message};
    // Trimming both sides lets a line with a trailing blank, such as "А Б " from an empty
    // patronymic, match the trimmed names of its row.
    const QString wanted = line.trimmed();
    // Every row is compared, in the order the rows were entered; the last match wins.
    struct Found {
        qint32 kod;
        QString famil, imya, otchest;
    };
    struct Unusable {
        QString line, why;
    };
    std::optional<Found> found;
    std::optional<Unusable> unusable;
    QString names; // one buffer for every row's line
    auto walked = store::walkPersonNames(conn, [&](const store::PersonNames &row) {
        names.resize(0);
        names.append(row.famil).append(QLatin1Char(' ')).append(row.imya).append(QLatin1Char(' ')).append(row.otchest);
        // This view points into the reused buffer and becomes invalid on the next row. Found and
        // Unusable therefore keep copies made with toString.
        const QStringView trimmed = QStringView(names).trimmed();
        // The row's line, or its line marked as one that cannot be chosen, begins with its trimmed names.
        if (!wanted.startsWith(trimmed))
            return;
        const auto kod = store::readKod(row.kod);
        // A usable code needs exact equality with the bare names. A row with an unusable code
        // counts when the line is either its bare names or its marked line from unusableLine.
        if (kod) {
            // Each later match overwrites `found`, so the last matching row in the walk is kept.
            if (trimmed == wanted) // the last match wins
                found = Found{kod.value(), row.famil.toString(), row.imya.toString(), row.otchest.toString()};
        } else if (trimmed == wanted || unusableLine(names, kod.error().message).trimmed() == wanted) {
            // Listed with the reason it cannot be chosen; its names still choose a row whose code can be used.
            unusable = Unusable{trimmed.toString(), kod.error().message};
        }
    });
    // A failed walk discards any match found so far.
    if (!walked)
        return walked.error();
    // A usable match takes precedence over unusable rows with the same names; the choice is
    // refused only when no usable row matched.
    if (!found && unusable)
        return store::Error{QStringLiteral("Испытуемого «") + unusable->line + QStringLiteral("» выбрать нельзя: ") +
                            unusable->why + QLatin1Char('.')};
    if (!found)
        return store::Error{QStringLiteral("Испытуемый «") + wanted +
                            QStringLiteral("» не найден. Выберите испытуемого из списка!")};

    // The result is either an error, no row of scores, or a row of scores.
    auto scores = store::loadScores(conn, found->kod);
    if (!scores)
        return scores.error();
    if (!scores->has_value()) {
        // A subject entered outside the program may lack its row of results; the test screen needs one.
        if (auto added = store::ensureScoresRow(conn, found->kod); !added)
            return added.error();
        // The state then receives a default ScoreSet for the row that was just added.
        scores.value() = ScoreSet{};
    }
    // The state is written only after every database step has succeeded, so any failure above
    // leaves it unchanged.
    state.KoD = found->kod;
    state.Famil = found->famil;
    state.Imya = found->imya;
    state.Otchest = found->otchest;
    // The first dereference unwraps the Result and the second unwraps the optional.
    state.scores = **scores;
    return {};
}

} // namespace registration
