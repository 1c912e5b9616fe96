// Fills a database with N subjects and realistic scores, for measuring the program at size.
// Usage: evrimo-gensubjects DB|postgresql://USER@HOST[:PORT]/DATABASE N [SEED]   (a server's password: PGPASSWORD)
#include "base/ScoreSet.h"
#include "store/Location.h"
#include "store/Persons.h"
#include "store/Scores.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// The surnames are masculine forms; a female subject gets "а" added to hers below.
const char *const kSurnames[] = {"Иванов",   "Смирнов",   "Кузнецов", "Попов",    "Васильев", "Петров",   "Соколов",
                                 "Михайлов", "Новиков",   "Фёдоров",  "Морозов",  "Волков",   "Алексеев", "Лебедев",
                                 "Семёнов",  "Егоров",    "Павлов",   "Козлов",   "Степанов", "Николаев", "Орлов",
                                 "Андреев",  "Макаров",   "Никитин",  "Захаров",  "Зайцев",   "Соловьёв", "Борисов",
                                 "Яковлев",  "Григорьев", "Романов",  "Воробьёв", "Ёлкин",    "Жуков",    "Евдокимов"};
const char *const kNames[] = {"Александр", "Дмитрий",   "Максим",  "Сергей", "Андрей", "Алексей", "Артём",
                              "Илья",      "Кирилл",    "Михаил",  "Анна",   "Мария",  "Елена",   "Ольга",
                              "Наталья",   "Екатерина", "Татьяна", "Ирина",  "Юлия",   "Светлана"};
const char *const kPatronymics[] = {"Александрович", "Дмитриевич", "Сергеевич",  "Андреевич", "Алексеевич",
                                    "Михайлович",    "Игоревна",   "Викторовна", "Петровна",  "Николаевна"};

// Picks one entry of a fixed list, each with the same chance, and turns its UTF-8 text into a
// QString.
template <size_t N> QString pick(const char *const (&list)[N], QRandomGenerator &rng)
{
    return QString::fromUtf8(list[rng.bounded(int(N))]);
}

double hundredths(QRandomGenerator &rng, int from, int to)
{
    return rng.bounded(from, to + 1) / 100.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: evrimo-gensubjects DB|postgresql://USER@HOST[:PORT]/DATABASE N [SEED]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int n = QString::fromLatin1(argv[2]).toInt();
    // Without SEED the seed is 1, so two runs on empty databases fill them alike.
    QRandomGenerator rng(argc > 3 ? QString::fromLatin1(argv[3]).toUInt() : 1u);
    auto location = store::Location::parse(path);
    if (!location) {
        std::fprintf(stderr, "%s\n", location.error().message.toUtf8().constData());
        return 1;
    }
    // A server location is opened with the password from PGPASSWORD; anything else is opened as a
    // file at the given path.
    auto conn = location->isServer() ? store::Connection::openServer(location->serverLocation(),
                                                                     QString::fromLocal8Bit(qgetenv("PGPASSWORD")))
                                     : store::Connection::openFile(path);
    if (!conn) {
        std::fprintf(stderr, "%s\n", conn.error().message.toUtf8().constData());
        return 1;
    }
    // All N subjects and their score rows go in under one transaction; any failure exits before
    // the commit and stores none.
    auto tx = store::Transaction::begin(conn.value());
    if (!tx) {
        std::fprintf(stderr, "%s\n", tx.error().message.toUtf8().constData());
        return 1;
    }
    // Each registration date falls on one of the 6,000 days from this date on.
    const QDate start(2008, 9, 1);
    for (int i = 0; i < n; ++i) {
        const bool female = rng.bounded(2) == 1;
        store::NewSubject subject;
        subject.Famil = pick(kSurnames, rng) + (female ? QStringLiteral("а") : QString());
        subject.Imya = pick(kNames, rng);
        subject.Otchest = pick(kPatronymics, rng);
        subject.mf = female ? QStringLiteral("Ж") : QStringLiteral("М");
        // Status is drawn from 1 to 12, age group and education type from 1 to 9.
        subject.NumStatus = static_cast<qint16>(rng.bounded(1, 13));
        subject.NumVozGrup = static_cast<qint16>(rng.bounded(1, 10));
        subject.NumTipObr = static_cast<qint16>(rng.bounded(1, 10));
        subject.CurDate = start.addDays(rng.bounded(6000));
        auto stored = store::insertPerson(conn.value(), subject);
        if (!stored) {
            std::fprintf(stderr, "%s\n", stored.error().message.toUtf8().constData());
            return 1;
        }
        // The new subject's code, read back from the insert, keys its scores row.
        auto kod = store::readKod(stored.value());
        if (!kod) {
            std::fprintf(stderr, "%s\n", kod.error().message.toUtf8().constData());
            return 1;
        }

        // A subject who took no test still gets a scores row, with the set left empty.
        ScoreSet s;
        // About two thirds took Keirsey, half Eysenck and Spielberger, a third Mehrabian and Cattell.
        if (rng.bounded(3) != 0) {
            const Sc firsts[] = {Sc::KeE, Sc::KeS, Sc::KeT, Sc::KeJ};
            for (Sc first : firsts) {
                // For each pair, either its first column or the column after it in Sc's order gets
                // the value, never both; KeE is stored in tenths from 0 to 1, the other three in
                // twentieths from 0 to 1.
                const Sc winner = static_cast<Sc>(static_cast<int>(first) + rng.bounded(2));
                s[winner] = Score::ofDouble(first == Sc::KeE ? rng.bounded(11) / 10.0 : rng.bounded(21) / 20.0);
            }
        }
        if (rng.bounded(2) == 0) {
            s[Sc::AzE] = Score::ofDouble(hundredths(rng, 0, 62));
            s[Sc::AzN] = Score::ofDouble(hundredths(rng, 0, 100));
            s[Sc::SPS] = Score::ofDouble(hundredths(rng, 25, 100));
            s[Sc::SpL] = Score::ofSingle(float(hundredths(rng, 25, 100)));
        }
        // One draw in three records both Mehrabian and Cattell, so a subject has both or neither.
        if (rng.bounded(3) == 0) {
            s[Sc::Meh] = Score::ofDouble(hundredths(rng, 14, 100));
            // Each Cattell value is stored as single or double to match how its column is
            // declared.
            for (Sc id : scoresOfTest(Tst::Cattell))
                s[id] = scoreColumn(id).single ? Score::ofSingle(float(hundredths(rng, 0, 100)))
                                               : Score::ofDouble(hundredths(rng, 0, 100));
        }
        if (auto row = store::insertScores(conn.value(), kod.value(), s); !row) {
            std::fprintf(stderr, "%s\n", row.error().message.toUtf8().constData());
            return 1;
        }
    }
    if (auto done = tx.value()->commit(); !done) {
        std::fprintf(stderr, "%s\n", done.error().message.toUtf8().constData());
        return 1;
    }
    return 0;
}
