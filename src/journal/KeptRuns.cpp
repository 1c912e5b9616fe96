// Storing the kept runs and the words for what became of them.
#include "KeptRuns.h"

#include "base/mdlPsy.h"
#include "scoring/Instruments.h"
#include "store/Runs.h"
#include "store/Scores.h"
#include "store/Subjects.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace journal {
namespace {

// One kept run into the database; the outcome says what became of it, or the database failure that ends the pass.
Outcome storeOne(const Journal &journal, const store::ConnectionPtr &conn, const QString &file, const Entry &e,
                 std::optional<store::Error> &databaseFailure)
{
    // The outcome starts as Waiting so that a database failure can return it unchanged: the file
    // stays in the journal, and storePending, which sees databaseFailure set through the
    // reference, marks every later run Waiting without trying it.
    Outcome out{Outcome::Kind::Waiting, file, e, {}};
    // A code outside the program's range would wrap round into another subject's code.
    const auto kod = store::readKod(QVariant(e.KoD));
    // A code that readKod refuses ends only this run, not the pass: the run is Kept with the
    // reason and the next file is tried.
    if (!kod) {
        out.kind = Outcome::Kind::Kept;
        out.reason = QStringLiteral("Испытуемого с таким кодом выбрать нельзя: %1.").arg(kod.error().message);
        return out;
    }
    // The row is built from the entry, but its code is the value readKod checked, not the raw one.
    store::RunRow run = runOf(e);
    run.KoD = kod.value();
    // Its row of runs and its values in the subject's row of results, together, while the subject stands under the
    // run's names; a run stored before adds nothing.
    const auto saved = store::saveRunOfSubject(conn, run);
    // The database error goes to the caller through databaseFailure; `out` is still Waiting, so
    // the file stays in the journal for the next connection.
    if (!saved) {
        databaseFailure = saved.error();
        return out;
    }
    // Only Added and StoredBefore go on to Stored; a missing subject or a missing row of results
    // keeps the file in the journal, with a reason for the user.
    switch (saved.value()) {
    case store::RunStoring::SubjectGone:
        out.kind = Outcome::Kind::Kept;
        out.reason = QStringLiteral("Испытуемого с этим кодом (%1) и этими фамилией, именем и отчеством в базе данных "
                                    "нет.")
                         .arg(e.KoD);
        return out;
    case store::RunStoring::NoScoresRow:
        out.kind = Outcome::Kind::Kept;
        out.reason = store::missingScoresRowMessage(run.KoD);
        return out;
    case store::RunStoring::Added:
    case store::RunStoring::StoredBefore:
        break;
    }
    // The file is removed only after the save has returned Added or StoredBefore. If the removal
    // fails, the run still counts as Stored and `reason` carries the error; notice then reports
    // it, and the next pass stores the run again.
    out.kind = Outcome::Kind::Stored;
    out.storedBefore = saved.value() == store::RunStoring::StoredBefore;
    if (auto removed = journal.remove(file); !removed)
        out.reason = removed.error().message;
    return out;
}

// A text as a message shows it: a very long one cut, with a mark.
QString shown(const QString &text)
{
    // With kShownNameLength at 80, a 100-character name becomes its first 80 characters plus the
    // mark, 81 in all; a name of 80 or fewer is returned unchanged.
    return text.size() <= kShownNameLength ? text : text.left(kShownNameLength) + QStringLiteral("…");
}

// The run as messages name it: the test's name, the subject's three names each cut by shown, and
// the finishing time in local time to the minute.
QString runName(const Entry &e)
{
    return QStringLiteral("Результат теста «%1» (испытуемый: %2 %3 %4, закончен %5)")
        .arg(shown(e.NamTst), shown(e.Famil), shown(e.Imya), shown(e.Otchest),
             e.finished.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
}

// The text depends on the kind. A Stored outcome reaches here only when the removal failed,
// because notice skips Stored outcomes with an empty reason. A Kept outcome without an entry is a
// file that read refused and that was not moved aside. Waiting gives an empty text.
QString problemText(const Outcome &o)
{
    switch (o.kind) {
    case Outcome::Kind::Stored:
        return runName(*o.entry) +
               QStringLiteral(" записан в базу данных, но не удалён из журнала на этом "
                              "компьютере; при следующем подключении он будет записан ещё раз, "
                              "с теми же значениями.\n") +
               o.reason;
    case Outcome::Kind::Kept:
        // No entry means the file could not be read or parsed, so there are no names to show, only
        // the reason and the path.
        if (!o.entry)
            return QStringLiteral("Сохранённый на этом компьютере результат теста не записан в базу данных: ") +
                   o.reason + QStringLiteral(".\nФайл сохранён:\n") + o.file;
        return runName(*o.entry) + QStringLiteral(" не записан в базу данных. ") + o.reason +
               QStringLiteral("\nРезультат хранится на этом компьютере в файле:\n") + o.file;
    case Outcome::Kind::SetAside:
        if (o.entry)
            return runName(*o.entry) + QStringLiteral(" не записан в базу данных: ") + o.reason +
                   QStringLiteral(".\nФайл не удалён, он перенесён в\n") + o.file;
        return QStringLiteral("Сохранённый на этом компьютере результат теста не удаётся прочитать: ") + o.reason +
               QStringLiteral(".\nФайл не удалён, он перенесён в\n") + o.file;
    case Outcome::Kind::Waiting:
        break;
    }
    return {};
}

} // namespace

// Counts the outcomes of `kind`, leaving out the one whose file equals `except`; an empty `except`
// leaves out none.
int StoreReport::count(Outcome::Kind kind, const QString &except) const
{
    return int(std::count_if(outcomes.begin(), outcomes.end(), [&](const Outcome &o) {
        return o.kind == kind && (except.isEmpty() || o.file != except);
    }));
}

// Returns the first outcome with this file, or nullptr. For a run that was set aside, `file` is
// the new path.
const Outcome *StoreReport::find(const QString &file) const
{
    for (const Outcome &o : outcomes)
        if (o.file == file)
            return &o;
    return nullptr;
}

// Resolves the canonical path so that two spellings of the same database file name the same
// database. canonicalFilePath is empty when the file does not exist, so the path as given is used
// then. A null connection gives an empty string.
QString databaseOf(const store::ConnectionPtr &conn)
{
    if (!conn)
        return {};
    const QString canonical = QFileInfo(conn->path()).canonicalFilePath();
    return canonical.isEmpty() ? conn->path() : canonical;
}

StoreReport storePending(const Journal &journal, const store::ConnectionPtr &conn)
{
    StoreReport report;
    // Leftover temporary files are cleared first. This does nothing while another copy of the
    // program holds the shared lock for its write.
    journal.removeUnfinishedWrites();
    auto files = journal.files();
    if (!files) {
        report.journalFailure = files.error();
        return report;
    }
    // An empty journal returns an empty report without touching the connection.
    if (files->isEmpty())
        return report;
    const QString here = databaseOf(conn);
    for (const QString &file : files.value()) {
        Journal::ReadProblem problem = Journal::ReadProblem::None;
        auto entry = journal.read(file, &problem);
        // Only a Corrupt file is moved aside. Unreadable and Newer files stay Kept under their own
        // path, and so does a Corrupt file whose move fails.
        if (!entry) {
            Outcome out{Outcome::Kind::Kept, file, std::nullopt, entry.error().message};
            if (problem == Journal::ReadProblem::Corrupt) {
                // Never deleted: moved where it is not read again, and named to the user.
                if (auto aside = journal.setAside(file)) {
                    out.kind = Outcome::Kind::SetAside;
                    out.file = aside.value();
                }
            }
            report.outcomes.append(out);
            continue;
        }
        // A run of another database is not added to the outcomes, so it appears in no count and no
        // message.
        if (entry->database != here)
            continue; // it waits for its own database
        // The check against the test runs before the databaseFailure check, so a faulty run is set
        // aside even after the database has failed.
        if (const auto fault = entryFault(entry.value())) {
            // Checked against its test before anything is stored: kept, aside, and named to the user.
            Outcome out{Outcome::Kind::Kept, file, entry.value(), *fault};
            if (auto aside = journal.setAside(file)) {
                out.kind = Outcome::Kind::SetAside;
                out.file = aside.value();
            }
            report.outcomes.append(out);
            continue;
        }
        // Once the database has failed, later runs are listed as Waiting without another attempt.
        if (report.databaseFailure) {
            report.outcomes.append(Outcome{Outcome::Kind::Waiting, file, entry.value(), {}});
            continue;
        }
        report.outcomes.append(storeOne(journal, conn, file, entry.value(), report.databaseFailure));
    }
    return report;
}

// Outcomes are in journal order, oldest first, so a later run of the same subject overwrites an
// earlier one's values.
void applyStored(const StoreReport &report, MdlPsy &state)
{
    for (const Outcome &o : report.outcomes) {
        // Only runs newly added to the database and belonging to the subject held in memory are
        // applied; a StoredBefore run would write the same values again.
        if (o.kind != Outcome::Kind::Stored || o.storedBefore || !o.entry || o.entry->KoD != state.KoD)
            continue;
        for (const auto &[id, value] : o.entry->record)
            state.scores[id] = value;
        // AzL is copied only for an instrument that counts lies. An unknown test number leaves it
        // unchanged.
        if (const Instrument *descriptor = instrumentOf(o.entry->NumTst); descriptor && descriptor->countsLies())
            state.AzL = o.entry->AzL;
    }
}

QString problemListFile(const Journal &journal)
{
    // The name does not end in the entry suffix, so files() never lists this file as an entry.
    return QDir(journal.directory()).filePath(QStringLiteral("несохранённые результаты.txt"));
}

Notice notice(const StoreReport &report, QSet<QString> &told, const QString &except, const QString &listFile)
{
    Notice n;
    // The count includes runs the database had already and runs whose removal from the journal
    // failed.
    if (const int stored = report.count(Outcome::Kind::Stored, except); stored > 0)
        n.stored = QStringLiteral("В базу данных записаны результаты тестов, сохранённые ранее на этом компьютере: "
                                  "%1.")
                       .arg(stored);
    QStringList problems;
    // A journal failure is told once per session for each distinct message text.
    if (report.journalFailure && !told.contains(report.journalFailure->message)) {
        told.insert(report.journalFailure->message);
        problems << report.journalFailure->message;
    }
    for (const Outcome &o : report.outcomes) {
        // Waiting runs and cleanly stored runs give no message of their own.
        if (o.file == except || o.kind == Outcome::Kind::Waiting ||
            (o.kind == Outcome::Kind::Stored && o.reason.isEmpty()))
            continue;
        const QString text = problemText(o);
        // A run that stays is told about once in a session, not at every screen that opens the database.
        if (told.contains(o.file + QLatin1Char('\n') + text))
            continue;
        told.insert(o.file + QLatin1Char('\n') + text);
        problems << text;
    }
    // The waiting count is not recorded in `told`, so it is repeated at every pass while the
    // database keeps failing.
    if (const int waiting = report.count(Outcome::Kind::Waiting, except); waiting > 0 && report.databaseFailure)
        problems << QStringLiteral("Результаты тестов, сохранённые на этом компьютере (%1), пока не записаны в базу "
                                   "данных; они будут записаны при следующем подключении к ней.\n")
                            .arg(waiting) +
                        report.databaseFailure->message;
    n.allProblems = problems;
    // With kShownProblems at 5, five problems are shown in full. A sixth switches to the count,
    // the first five, and the list file.
    if (problems.size() <= kShownProblems) {
        n.problems = problems.join(QStringLiteral("\n\n"));
        return n;
    }
    // A message of thousands would not fit on any screen: the count, the first few, and where the rest are.
    n.problems = QStringLiteral("Сообщений о результатах тестов, сохранённых на этом компьютере: %1. Первые %2:\n\n")
                     .arg(problems.size())
                     .arg(kShownProblems) +
                 problems.mid(0, kShownProblems).join(QStringLiteral("\n\n"));
    // Without a list file, the message gives only the count and the first few problems.
    if (listFile.isEmpty())
        return n;
    // QSaveFile replaces the list only on a successful commit. On failure the message names the
    // file and the error instead.
    QSaveFile list(listFile);
    const QByteArray text = (problems.join(QStringLiteral("\n\n")) + u'\n').toUtf8();
    if (list.open(QIODevice::WriteOnly) && list.write(text) == text.size() && list.commit())
        n.problems += QStringLiteral("\n\nВесь список сохранён в файле:\n") + listFile;
    else
        n.problems += QStringLiteral("\n\nВесь список сохранить в файл не удалось:\n") + listFile +
                      QStringLiteral("\n") + list.errorString();
    return n;
}

} // namespace journal
