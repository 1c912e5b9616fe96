// One run of a test by one subject: its questions, the answers given so far, and its result. A run belongs to the
// subject and the test it was started for, whatever the shared state holds by the time it ends.
#pragma once

#include "base/ScoreSet.h"
#include "base/mdlPsy.h"
#include "journal/Entry.h"
#include "journal/Journal.h"
#include "journal/KeptRuns.h"
#include "store/Store.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>
#include <utility>

// Called when a repeat of the current test is confirmed, right before its values in memory are set to 0: the next run
// of that subject and test takes these values along, to put them back if it ends without a result and the stored
// ones cannot be read.
void rememberValuesBeforeRepeat(MdlPsy &state);

// The repeat rule, applied when the current test of the shared state has been chosen and is about to start. A test
// the subject has not taken starts. One taken already starts again only when `confirmRepeat`, asked with
// repeatQuestion(), agrees: the values from before the repeat are remembered for the coming run, and the test's values
// in memory become 0 (AzL as well for Eysenck). Returns whether the test starts.
bool startCurrentTest(MdlPsy &state, const std::function<bool(const QString &question)> &confirmRepeat);

class TestRun {
public:
    // The subject and the test as they stand in the shared state now; the arrays are the run's own copy. The run takes
    // the state's repeat note along when it is for this subject and test; the note goes either way.
    static TestRun fromState(MdlPsy &state);
    // The run of catalogue test numTst is started now; its subject has no names until fromState gives them.
    TestRun(qint32 kod, int numTst, QString namTst, int kolVopr, int kolVar, TestArrays arrays);

    // Gives the subject its row of results if it has none, and loads the questions of the test in question order.
    store::Result<void> load(const store::ConnectionPtr &conn);

    qint32 kod() const { return m_kod; }
    int numTst() const { return m_numTst; }
    // The test the run is scored as; null for a catalogue number outside 1 to 12, which scores and stores nothing.
    std::optional<Tst> test() const { return m_test; }
    int kolVopr() const { return m_kolVopr; }
    int kolVar() const { return m_kolVar; }
    const TestArrays &arrays() const { return m_arrays; }

    int curVopr() const { return m_curVopr; }
    // The counter line: the name, two blanks, the question number, "/", the number of questions (" 5/ 57").
    QString counterLine() const;
    QString question(int n) const;
    // The caption of answer label k (1..7) for question n; empty where no variant is loaded.
    QString variant(int k, int n) const;
    // How many answer labels the test shows (at most 7).
    int shownLabels() const;
    int answered() const;

    enum class Step { Ignored, Next, Completed };
    // Records answer k for the current question. Completed when it was the last question; Ignored after completion.
    Step answer(int k);
    bool completed() const { return m_completed; }

    // Scores the answers from zero (a fresh set of scores, not the shared one) and builds the result record.
    void score();
    const QString &resultText() const { return m_resultText; }
    const ScoreSet &scores() const { return m_scores; }
    int AzL() const { return m_AzL; }
    const QVector<std::pair<Sc, Score>> &record() const { return m_record; }

    // The finished run as the journal keeps it, for the database `database`.
    journal::Entry entry(const QString &database) const;
    // Writes the finished run into the journal on this computer, once, before the database is asked to store it: so
    // neither a failed save nor an end of the program loses it. A run that stores nothing is not kept.
    store::Result<void> keep(const journal::Journal &journal, const store::ConnectionPtr &conn);
    bool kept() const { return !m_journalFile.isEmpty(); }
    const QString &journalFile() const { return m_journalFile; }

    // Writes the result record into the subject's row of results. A number outside 1 to 12 writes nothing. With a
    // journal, the runs kept there from before are stored first and in the order they finished, then this one (kept
    // or not), so a later result is never overwritten by an earlier one; `others` tells what became of them.
    store::Result<void> save(const store::ConnectionPtr &conn, const journal::Journal *journal = nullptr,
                             journal::StoreReport *others = nullptr);
    bool saved() const { return m_saved; }

    // Puts the result into the shared scores when the shared state still holds the run's subject.
    void applyTo(MdlPsy &state) const;

    // For a run that ends without a result: the test's values in memory become the stored ones again (a confirmed
    // repeat had set them to 0), or, when those cannot be read, the values from before the repeat. Nothing changes
    // when the shared state holds another subject by then. `conn` may be null when the database could not be opened.
    void restoreValues(MdlPsy &state, const store::ConnectionPtr &conn) const;
    // The subject leaves the run: one left before its end puts the values back as restoreValues() does, since it
    // stores nothing; a run that has ended changes nothing.
    void leave(MdlPsy &state, const store::ConnectionPtr &conn) const;

private:
    qint32 m_kod;
    int m_numTst;
    std::optional<Tst> m_test;
    QString m_namTst;
    int m_kolVopr;
    int m_kolVar;
    TestArrays m_arrays;
    int m_curVopr = 1;
    bool m_completed = false;
    QString m_resultText;
    ScoreSet m_scores;
    int m_AzL = 0;
    QVector<std::pair<Sc, Score>> m_record;
    bool m_saved = false;

    QString m_famil, m_imya, m_otchest;
    QDateTime m_started, m_finished; // UTC
    QString m_journalFile;           // the run's entry in the journal while it waits to be stored
    struct ValuesBefore {
        ScoreSet scores;
        int AzL = 0;
    };
    std::optional<ValuesBefore> m_before; // the subject's values before a confirmed repeat of this test
};
