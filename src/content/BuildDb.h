// Building BDPsy.mdb from a content folder: the catalogue, the questions of every test and the questionnaire.
#pragma once

#include "base/Result.h"
#include "store/Location.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <array>
#include <optional>

namespace content {

struct CatalogueEntry {
    int line = 0;
    int numTst = 0;
    QString namTst;
    int kolVopr = 0;
    int kolVar = 0;
    QString instr; // the instruction read before the first question; empty where the content gives none
};

struct Question {
    int numTst = 0;
    int numVopr = 0;
    QString sent;
    std::array<QString, 7> var;               // empty beyond the test's KolVar
    std::array<std::optional<double>, 7> bal; // no value where no points are given
};

struct AnkRow {
    QVariant num; // as written: a whole number, a text, or null when empty
    QString resp;
    int kolR = 0;
};

struct Content {
    QVector<CatalogueEntry> catalogue; // in file order, the natural order of the table
    QVector<Question> questions;       // files in name order, rows in file order
    QVector<AnkRow> ank;
};

struct Loaded {
    Content content;
    QStringList faults; // each "<file>, строка <n>: <fault>"; empty when everything fits
};

// Reads catalogue.csv, questions/*.csv, instructions.csv (when there is one) and ank.csv of `dir` and checks them
// against each other.
Loaded loadContent(const QString &dir);

// Writes the content into a new database file at `output`: into a temporary file beside it first (mode 0600,
// locked while it is written), moved into place only when complete. Never replaces an existing file and never
// follows a link at `output`. Temporaries left by a run that was killed are removed first.
store::Result<void> writeDatabase(const Content &content, const QString &output);

// Writes the content into an empty database on a server: the schema and every row in one transaction. Refuses a
// database that already holds the tables.
store::Result<void> writeServerDatabase(const Content &content, const store::ServerLocation &where,
                                        const QString &password);

// The whole job, into a new file or (output postgresql://user@host[:port]/database) an empty server database.
// Returns the faults found (nothing is written then), or an empty list when the database has been built.
QStringList buildDatabase(const QString &contentDir, const QString &output, const QString &password = {});

} // namespace content
