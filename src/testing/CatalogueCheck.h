// The catalogue of tests: its lines, the choice of a row by its line, the repeat question, and the check that a
// test's catalogue row and questions fit its scoring before it starts.
#pragma once

#include "store/Store.h"

#include <QString>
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

// The question asked before a test already taken is repeated; empty for a number outside 1 to 12.
QString repeatQuestion(int numTst);

// For tests 1 to 12: the row must give the number of questions its scoring reads and enough answer variants, and
// table Psy must hold exactly that many questions, each with its text, the texts of its variants and, for the tests
// scored by points, the points of every variant. The error names the test and what is wrong. Other numbers pass.
store::Result<void> checkCatalogueRow(const store::ConnectionPtr &conn, const CatalogueRow &row);
