// One run of a test by one subject: its questions, the answers given so far, and its result. A run belongs to the
// subject and the test it was started for, whatever the shared state holds by the time it ends.
#pragma once

#include "shell/ScoreSet.h"
#include "shell/mdlPsy.h"
#include "store/Store.h"

#include <QString>
#include <QVector>

#include <utility>

class TestRun {
public:
    // The subject and the test as they stand in the shared state now; the arrays are the run's own copy.
    static TestRun fromState(const MdlPsy &state);
    TestRun(qint32 kod, int numTst, QString namTst, int kolVopr, int kolVar, TestArrays arrays);

    // Gives the subject its row of results if it has none, and loads the questions of the test in question order.
    store::Result<void> load(const store::ConnectionPtr &conn);

    qint32 kod() const { return m_kod; }
    int numTst() const { return m_numTst; }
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

    // Writes the result record into the subject's row of results. A number outside 1 to 12 writes nothing.
    store::Result<void> save(const store::ConnectionPtr &conn);
    bool saved() const { return m_saved; }

    // Puts the result into the shared scores when the shared state still holds the run's subject.
    void applyTo(MdlPsy &state) const;

private:
    qint32 m_kod;
    int m_numTst;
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
};
