// The catalogue of tests: its lines, the choice of a row by its line, the repeat question, and the check that a
// test's catalogue row and questions fit its scoring before it starts.
#pragma once

#include "base/ScoreSet.h"
#include "store/Store.h"

#include <QString>
#include <QStringView>
#include <QVector>

#include <optional>

struct CatalogueRow {
    int NumTst = 0;
    QString NamTst;
    int KolVopr = 0;
    int KolVar = 0;
};

// The line of the catalogue list: the number in the result-text form, two blanks, the name (" 1  Тест …").
QString catalogueLine(const CatalogueRow &row);

// Every catalogue row, in the order in which the rows were entered.
store::Result<QVector<CatalogueRow>> loadCatalogue(const store::ConnectionPtr &conn);

// The row whose line equals `selected` (both trimmed at the ends); the last of several equal lines wins.
std::optional<CatalogueRow> matchCatalogueLine(const QVector<CatalogueRow> &rows, const QString &selected);

// The question asked before a test already taken is repeated.
QString repeatQuestion(Tst test);

// What any catalogue row must give, whatever its test number: the test screen and the scoring work within these.
inline constexpr int kMostQuestions = 1000;
inline constexpr int kMostVariants = 7;

// The first character of `text` that has no place in a content text, if any: NUL and the other control characters
// (U+0000 to U+001F, U+007F to U+009F) except the tab, and except line breaks where `lineBreaks` allows them (a
// question text is shown in a box of several lines).
std::optional<char32_t> forbiddenCharacter(QStringView text, bool lineBreaks = false);
// The character as messages name it: "U+001B".
QString codePointName(char32_t c);

// Every row: 1 to kMostQuestions questions, 1 to kMostVariants variants, exactly that many questions in table Psy, and
// no control characters in the name, the question texts and the variant texts shown. For tests 1 to 12 also: the row
// must give the number of questions its scoring reads and enough answer variants, and
// table Psy must hold exactly that many questions, each with its text, the texts of its variants and, for the tests
// scored by points, the points of every variant, each a finite number from 0 to maxPointsPerItem. The error names the
// test and what is wrong.
store::Result<void> checkCatalogueRow(const store::ConnectionPtr &conn, const CatalogueRow &row);
