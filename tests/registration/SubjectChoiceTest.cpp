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
    auto r = store::exec(db.conn,
                         QStringLiteral("INSERT INTO Person (Famil, Imya, Otchest) VALUES (?, ?, ?) RETURNING KoD"),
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

} // namespace

TEST(SubjectChoice, OnlyTheWholeTrimmedLineMatchesAndTheLastWins)
{
    for (const ChoiceCase &c : kCases) {
        SCOPED_TRACE(c.title);
        EvrimoDb db;
        std::array<qint32, 3> kods{};
        for (size_t i = 0; i < c.rows.size(); ++i)
            kods[i] = addPerson(db, c.rows[i]);
        const auto chosen = registration::chooseStoredSubject(mdlPsy(), QString::fromUtf8(c.line));
        if (c.winner < 0) {
            EXPECT_FALSE(chosen.ok());
            EXPECT_EQ(mdlPsy().KoD, 0);
            continue;
        }
        ASSERT_TRUE(chosen.ok()) << chosen.error().message.toStdString();
        const Row &w = c.rows[static_cast<size_t>(c.winner)];
        EXPECT_EQ(mdlPsy().KoD, kods[static_cast<size_t>(c.winner)]);
        EXPECT_EQ(mdlPsy().Famil, text(w.famil));
        EXPECT_EQ(mdlPsy().Otchest, text(w.otchest));
    }
}
