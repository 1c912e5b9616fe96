// The per-question arrays of a test run: answers, question texts, variant texts and points.
#pragma once

#include <QString>
#include <QVector>

// The per-question arrays of the current test, indexed from 1 (index 0 is unused).
struct TestArrays {
    QVector<qint16> Otv;            // Otv[i]: the answer label (1..7) chosen for question i
    QVector<QString> QSent;         // QSent[i]: text of question i
    QVector<QVector<QString>> QVar; // QVar[k][i]: text of answer variant k of question i
    QVector<QVector<double>> Bal;   // Bal[k][i]: points of answer variant k of question i

    // Empty arrays for a test of kolVopr questions with kolVar variants each.
    static TestArrays create(int kolVopr, int kolVar);
    int questions() const { return Otv.size() > 0 ? int(Otv.size() - 1) : 0; }
    int variants() const { return QVar.size() > 0 ? int(QVar.size() - 1) : 0; }
    // Answer i, or 0 when there is none (beyond the arrays).
    int answer(int i) const { return i >= 1 && i < Otv.size() ? Otv[i] : 0; }
    double points(int k, int i) const
    {
        return k >= 1 && k < Bal.size() && i >= 1 && i < Bal[k].size() ? Bal[k][i] : 0.0;
    }
};
