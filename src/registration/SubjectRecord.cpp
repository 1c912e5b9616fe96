// The subject record and its stored results.
#include "SubjectRecord.h"

#include "store/Store.h"
#include "store/Subjects.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace registration {
namespace {

// The line of a subject whose stored code cannot be used: its names, and why it cannot be chosen.
QString unusableLine(const QString &line, const QString &why)
{
    return line + QStringLiteral(" — выбрать нельзя: ") + why;
}

} // namespace

const QStringList &sexItems()
{
    static const QStringList items{QStringLiteral("М"), QStringLiteral("Ж")};
    return items;
}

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

const QStringList &ageGroupItems()
{
    static const QStringList items{
        QStringLiteral("14 - 16 лет"),  QStringLiteral("16 - 18 лет"), QStringLiteral("18 - 20 лет"),
        QStringLiteral("20 - 22 года"), QStringLiteral("22 - 25 лет"), QStringLiteral("25 - 30 лет"),
        QStringLiteral("30 - 40 лет"),  QStringLiteral("40 - 50 лет"), QStringLiteral("Свыше 50 лет"),
    };
    return items;
}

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

qint16 listPosition(const QStringList &items, const QString &text)
{
    const auto i = items.indexOf(text);
    return static_cast<qint16>(i < 0 ? 0 : i + 1);
}

QString subjectLine(const QString &famil, const QString &imya, const QString &otchest)
{
    return famil + QLatin1Char(' ') + imya + QLatin1Char(' ') + otchest;
}

void sortSubjectLines(QStringList &lines)
{
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sort keys once per line: a hundred thousand subjects sort without a collation per comparison.
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(static_cast<size_t>(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i)
        keys.emplace_back(collator.sortKey(lines[i]), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // The keys take as much memory as the lines: let them go before the sorted list is built.
    std::vector<qsizetype> order;
    order.reserve(keys.size());
    for (const auto &k : keys)
        order.push_back(k.second);
    keys = {};
    QStringList sorted;
    sorted.reserve(lines.size());
    for (const qsizetype i : order)
        sorted.append(std::move(lines[i]));
    lines = std::move(sorted);
}

QString checkNames(const SubjectEntry &entry)
{
    if (entry.famil.trimmed().isEmpty() || entry.imya.trimmed().isEmpty() || entry.otchest.trimmed().isEmpty())
        return kNamesMissing;
    return {};
}

store::Result<QStringList> storedSubjectLines(store::Session &session, MdlPsy &state)
{
    auto conn = session.open(state);
    if (!conn)
        return conn.error();
    auto rs = store::personRows(conn.value());
    if (!rs)
        return rs.error();
    QStringList lines;
    auto &r = *rs.value();
    const int kod = r.column(QStringLiteral("KoD"));
    const int famil = r.column(QStringLiteral("Famil"));
    const int imya = r.column(QStringLiteral("Imya"));
    const int otchest = r.column(QStringLiteral("Otchest"));
    for (; !r.eof(); r.moveNext()) {
        QString line = subjectLine(r.field(famil).toString(), r.field(imya).toString(), r.field(otchest).toString());
        if (const auto code = store::readKod(r.field(kod)); !code)
            line = unusableLine(line, code.error().message);
        lines.append(std::move(line));
    }
    if (const auto &e = rs.value()->walkError())
        return *e;
    rs.value()->close();
    lines.squeeze(); // the room left by growing would stay taken while the list is sorted
    sortSubjectLines(lines);
    return lines;
}

store::Result<void> registerNewSubject(store::Session &session, MdlPsy &state, const SubjectEntry &entry,
                                       const QDate &today)
{
    if (const QString message = checkNames(entry); !message.isEmpty())
        return store::Error{message};
    auto conn = session.open(state);
    if (!conn)
        return conn.error();
    const store::NewSubject subject{entry.famil,
                                    entry.imya,
                                    entry.otchest,
                                    entry.sex.trimmed(),
                                    listPosition(statusItems(), entry.status),
                                    listPosition(ageGroupItems(), entry.ageGroup),
                                    listPosition(educationItems(), entry.education),
                                    today};
    auto kod = store::addSubject(conn.value(), subject);
    if (!kod)
        return kod.error();
    state.KoD = kod.value();
    state.Famil = entry.famil;
    state.Imya = entry.imya;
    state.Otchest = entry.otchest;
    state.scores.zeroAll();
    return {};
}

store::Result<void> chooseStoredSubject(store::Session &session, MdlPsy &state, const QString &line)
{
    const QString wanted = line.trimmed();
    if (wanted.isEmpty())
        return store::Error{QStringLiteral("Выберите испытуемого из списка!")};
    auto conn = session.open(state);
    if (!conn)
        return conn.error();
    // Every row is compared, in the order the rows were entered; the last match wins.
    auto rs = store::personRows(conn.value());
    if (!rs)
        return rs.error();

    struct Found {
        qint32 kod;
        QString famil, imya, otchest;
    };
    struct Unusable {
        QString line, why;
    };
    std::optional<Found> found;
    std::optional<Unusable> unusable;
    auto &r = *rs.value();
    const int kodCol = r.column(QStringLiteral("KoD"));
    const int familCol = r.column(QStringLiteral("Famil"));
    const int imyaCol = r.column(QStringLiteral("Imya"));
    const int otchestCol = r.column(QStringLiteral("Otchest"));
    for (; !r.eof(); r.moveNext()) {
        const QString famil = r.field(familCol).toString();
        const QString imya = r.field(imyaCol).toString();
        const QString otchest = r.field(otchestCol).toString();
        const QString names = subjectLine(famil, imya, otchest);
        const auto kod = store::readKod(r.field(kodCol));
        if (kod) {
            if (names.trimmed() == wanted)
                found = Found{kod.value(), famil, imya, otchest}; // the last match wins
        } else if (names.trimmed() == wanted || unusableLine(names, kod.error().message).trimmed() == wanted) {
            // Listed with the reason it cannot be chosen; its names still choose a row whose code can be used.
            unusable = Unusable{names.trimmed(), kod.error().message};
        }
    }
    if (const auto &e = rs.value()->walkError())
        return *e;
    rs.value()->close();
    if (!found && unusable)
        return store::Error{QStringLiteral("Испытуемого «") + unusable->line + QStringLiteral("» выбрать нельзя: ") +
                            unusable->why + QLatin1Char('.')};
    if (!found)
        return store::Error{QStringLiteral("Испытуемый «") + wanted +
                            QStringLiteral("» не найден. Выберите испытуемого из списка!")};

    auto scores = store::loadScores(conn.value(), found->kod);
    if (!scores)
        return scores.error();
    if (!scores->has_value()) {
        // A subject entered outside the program may lack its row of results; the test screen needs one.
        if (auto added = store::ensureScoresRow(conn.value(), found->kod); !added)
            return added.error();
        scores.value() = ScoreSet{};
    }
    state.KoD = found->kod;
    state.Famil = found->famil;
    state.Imya = found->imya;
    state.Otchest = found->otchest;
    state.scores = **scores;
    return {};
}

} // namespace registration
