// Filling a database in bulk (the benchmarks' subjects): whole score rows stored as given, and the subject entered
// last found again.
#include "TestSupport.h"
#include "store/Persons.h"
#include "store/Scores.h"
#include "store/Store.h"

#include <gtest/gtest.h>

using namespace store;

TEST(BulkFill, ScoreRowsAreStoredAsGivenAndTheLastSubjectIsFound)
{
    ScopedWorkDir dir;
    // A new file database in a scoped working directory, so each run starts with no subjects.
    auto conn = Connection::createFile(dir.file(QStringLiteral("BDPsy.mdb")));
    ASSERT_TRUE(conn.ok()) << conn.error().message.toStdString();
    auto c = conn.value();

    // On an empty database the lookup still succeeds and gives a row already at its end.
    auto empty = lastPersonRow(c);
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty.value()->eof());

    const QStringList surnames{QStringLiteral("Яковлев"), QStringLiteral("Андреева"), QStringLiteral("Жуков")};
    // Keeps each generated key in insertion order, to load the scores back and to match the last
    // subject.
    QList<qint32> kods;
    {
        // All three subjects and their scores go in within one transaction, which is committed
        // only after the loop.
        auto tx = Transaction::begin(c);
        ASSERT_TRUE(tx.ok());
        for (int i = 0; i < surnames.size(); ++i) {
            NewSubject s{surnames[i],
                         QStringLiteral("Ольга"),
                         QStringLiteral("Игоревна"),
                         QStringLiteral("Ж"),
                         qint16(i + 1),
                         qint16(2),
                         qint16(3),
                         QDate(2009, 1, 10).addDays(i)};
            auto stored = insertPerson(c, s);
            ASSERT_TRUE(stored.ok()) << stored.error().message.toStdString();
            // The key the database gave the stored subject, which the score row is tied to.
            auto kod = readKod(stored.value());
            ASSERT_TRUE(kod.ok());
            ScoreSet scores;
            // One score of each stored kind: for i = 1 these are 1.27 as a single, 1/3 + 1 as a
            // double, and the whole number 1.
            scores[Sc::SpL] = Score::ofSingle(0.27f + float(i));
            scores[Sc::AzN] = Score::ofDouble(1.0 / 3 + i);
            scores[Sc::KeE] = Score::whole(i);
            ASSERT_TRUE(insertScores(c, kod.value(), scores).ok());
            kods << kod.value();
        }
        ASSERT_TRUE(tx.value()->commit().ok());
    }

    for (int i = 0; i < kods.size(); ++i) {
        auto loaded = loadScores(c, kods[i]);
        ASSERT_TRUE(loaded.ok());
        ASSERT_TRUE(loaded->has_value());
        const ScoreSet &s = **loaded;
        EXPECT_EQ(s[Sc::SpL], Score::ofSingle(0.27f + float(i))) << i;
        EXPECT_EQ(s[Sc::AzN], Score::ofDouble(1.0 / 3 + i)) << i;
        // The whole score is compared through its double value, so i = 2 must read back as 2.0.
        EXPECT_EQ(s[Sc::KeE].toDouble(), i) << i;
        EXPECT_EQ(s[Sc::Meh], Score::whole(0)) << i; // not taken: 0, as for any new subject
    }

    // After three inserts the last row is Жуков, entered third, whose key must equal the last one
    // collected.
    auto last = lastPersonRow(c);
    ASSERT_TRUE(last.ok());
    ASSERT_FALSE(last.value()->eof());
    EXPECT_EQ(last.value()->field(QStringLiteral("KoD")).toInt(), kods.last());
    EXPECT_EQ(last.value()->field(QStringLiteral("Famil")).toString(), QStringLiteral("Жуков"));
}
