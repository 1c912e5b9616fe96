// Choosing a stored subject by its list line: only rows whose trimmed line equals the chosen one match, the last of
// them wins, whatever rows merely hold the text inside a longer name, miss a name, or differ in case.
#include "testing/EvrimoDb.h"

#include "registration/SubjectRecord.h"

#include <array>

namespace {

struct Row {
    const char *famil, *imya, *otchest; // null: the column is null
};

struct ChoiceCase {
    const char *title;
    std::array<Row, 3> rows; // stored in this order
    const char *line;        // the text of Cbo4
    int winner;              // index into rows of the subject chosen, -1 for none
};

QString text(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

QVariant value(const char *s)
{
    return s ? QVariant(QString::fromUtf8(s)) : QVariant();
}

// A Person row as another program may have left it, nulls included.
qint32 addPerson(EvrimoDb &db, const Row &row)
{
    auto r =
        store::exec(db.conn, QStringLiteral("INSERT INTO Person (Famil, Imya, Otchest) VALUES (?, ?, ?) RETURNING KoD"),
                    {value(row.famil), value(row.imya), value(row.otchest)});
    EXPECT_TRUE(r.ok());
    return r && r->next() ? r->value(0).toInt() : 0;
}

const std::array<ChoiceCase, 5> kCases{{
    {"a longer name that holds the line is no match, even stored later",
     {{{"Ли", "Ан", "Ив"}, {"Оли", "Ан", "Ив"}, {"Ли", "Ан", "Ивова"}}},
     "Ли Ан Ив",
     0},
    {"a missing patronymic leaves a line that ends in the first name",
     {{{"Ким", "Юн", nullptr}, {"Ким", "Юн", "Ли"}, {"Кимов", "Юн", nullptr}}},
     "Ким Юн",
     0},
    {"tabs and blanks around the names are trimmed on both sides, the later row wins",
     {{{"Ли", "Ан", "Ив"}, {"\tЛи", "Ан", "Ив \t"}, {"Ли", "Ан", "Ив!"}}},
     "  Ли Ан Ив ",
     1},
    {"a different case is a different name",
     {{{"ли", "ан", "ив"}, {"ЛИ", "АН", "ИВ"}, {"Ли", "Ан", "Ив"}}},
     "Ли Ан Ив",
     2},
    {"the line of a subject missing all three names is the two blanks",
     {{{nullptr, nullptr, nullptr}, {"Ли", "Ан", "Ив"}, {nullptr, nullptr, nullptr}}},
     "Ли",
     -1},
}};

// Every test here runs on a file and on the test run's PostgreSQL server.
class SubjectChoiceOnBoth : public ::testing::TestWithParam<Backend> {};
INSTANTIATE_TEST_SUITE_P(Backends, SubjectChoiceOnBoth, ::testing::Values(Backend::File, Backend::Server), backendName);

} // namespace

TEST_P(SubjectChoiceOnBoth, OnlyTheWholeTrimmedLineMatchesAndTheLastWins)
{
    for (const ChoiceCase &c : kCases) {
        SCOPED_TRACE(c.title);
        EvrimoDb db(GetParam());
        std::array<qint32, 3> kods{};
        for (size_t i = 0; i < c.rows.size(); ++i)
            kods[i] = addPerson(db, c.rows[i]);
        const auto chosen = registration::chooseStoredSubject(db.session, appState(), QString::fromUtf8(c.line));
        if (c.winner < 0) {
            EXPECT_FALSE(chosen.ok());
            EXPECT_EQ(appState().KoD, 0);
            continue;
        }
        ASSERT_TRUE(chosen.ok()) << chosen.error().message.toStdString();
        const Row &w = c.rows[static_cast<size_t>(c.winner)];
        EXPECT_EQ(appState().KoD, kods[static_cast<size_t>(c.winner)]);
        EXPECT_EQ(appState().Famil, text(w.famil));
        EXPECT_EQ(appState().Otchest, text(w.otchest));
    }
}

namespace {

// A Person row under a code given by another program.
void addPersonWithCode(EvrimoDb &db, qint64 code, const QString &famil)
{
    db.exec(QStringLiteral("INSERT INTO Person (KoD, Famil, Imya, Otchest) VALUES (?, ?, 'Иван', 'Петрович')"),
            {code, famil});
}

QVector<qint64> scoreRowCodes(EvrimoDb &db)
{
    QVector<qint64> codes;
    auto r = store::exec(db.conn, QStringLiteral("SELECT KoD FROM PsyP ORDER BY RowNo"));
    EXPECT_TRUE(r.ok());
    while (r && r->next())
        codes << r->value(0).toLongLong();
    return codes;
}

} // namespace

// A code outside 1..2147483647 would wrap round into another subject's code (4294967301 into 5,
// 9223372036854775000 into -808): such a row is listed with the reason and can be chosen neither by its marked
// line nor by its names, and no row of results is read or written for it.
// File only: a code outside 1..2147483647 fits only the file's untyped integers; the server's KoD column
// refuses it.
TEST(SubjectChoice, CodesOutsideTheRangeAreListedWithTheReasonAndNeverChosen)
{
    EvrimoDb db;
    QVector<qint64> kods;
    for (int i = 1; i <= 5; ++i)
        kods << db.addSubject(QStringLiteral("Субъектов%1").arg(i));
    ASSERT_EQ(kods.back(), 5);
    ASSERT_TRUE(store::saveTestScores(db.conn, 5, {{Sc::Meh, Score::whole(12)}}).ok());
    const ScoreSet fifth = db.stored(5);

    const std::pair<qint64, const char *> bad[] = {
        {4294967301, "Обходов"},    {9223372036854775000, "Переполнов"}, {2147483648, "Граничный"}, {0, "Нулёв"},
        {-4294967291, "Отрицалов"},
    };
    for (const auto &[code, famil] : bad)
        addPersonWithCode(db, code, QString::fromUtf8(famil));
    // Another program's row of results under a code outside the range is never read either.
    db.exec(QStringLiteral("INSERT INTO PsyP (KoD, Meh) VALUES (4294967301, 99)"));
    const QVector<qint64> rowsBefore = scoreRowCodes(db);

    auto lines = registration::storedSubjectLines(db.session, appState());
    ASSERT_TRUE(lines.ok()) << lines.error().message.toStdString();
    appState().KoD = 3;
    appState().scores[Sc::Meh] = Score::whole(7);
    for (const auto &[code, famil] : bad) {
        SCOPED_TRACE(famil);
        const QString names = QString::fromUtf8(famil) + QStringLiteral(" Иван Петрович");
        const QString why =
            QStringLiteral("код %1 вне допустимых пределов (от 1 до 2147483647)").arg(QString::number(code));
        const QString marked = names + QStringLiteral(" — выбрать нельзя: ") + why;
        const QString refusal =
            QStringLiteral("Испытуемого «") + names + QStringLiteral("» выбрать нельзя: ") + why + QLatin1Char('.');
        EXPECT_TRUE(lines->contains(marked)) << lines->toStringList().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(lines->contains(names));
        for (const QString &line : {marked, names}) {
            const auto chosen = registration::chooseStoredSubject(db.session, appState(), line);
            ASSERT_FALSE(chosen.ok()) << "chosen as " << appState().KoD;
            EXPECT_EQ(chosen.error().message, refusal);
            EXPECT_EQ(appState().KoD, 3);
            EXPECT_EQ(appState().scores[Sc::Meh], Score::whole(7));
        }
    }
    EXPECT_EQ(scoreRowCodes(db), rowsBefore);
    EXPECT_EQ(db.stored(5), fifth);
}

// Names shared by a usable row and a later one whose code is outside the range: the names choose the usable one.
// File only: a code outside 1..2147483647 fits only the file's untyped integers; the server's KoD column
// refuses it.
TEST(SubjectChoice, SameNamesUnderAnUnusableCodeLeaveTheUsableRowChoosable)
{
    EvrimoDb db;
    const qint32 usable = db.addSubject(QStringLiteral("Двойников"));
    addPersonWithCode(db, 4294967302, QStringLiteral("Двойников"));
    auto lines = registration::storedSubjectLines(db.session, appState());
    ASSERT_TRUE(lines.ok());
    EXPECT_EQ(lines->size(), 2);
    EXPECT_TRUE(lines->contains(QStringLiteral("Двойников Иван Петрович")));
    ASSERT_TRUE(
        registration::chooseStoredSubject(db.session, appState(), QStringLiteral("Двойников Иван Петрович")).ok());
    EXPECT_EQ(appState().KoD, usable);
    EXPECT_EQ(scoreRowCodes(db), QVector<qint64>{usable});
}
