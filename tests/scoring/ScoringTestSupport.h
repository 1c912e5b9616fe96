// Answer patterns and a scoring run for the scoring tests.
#pragma once

#include "TestSupport.h"
#include "scoring/ScaleKey.h"
#include "scoring/Scoring.h"

#include <initializer_list>
#include <utility>
#include <vector>

// The answers of one run: `items` questions of `variants` variants each, every answer `fill` at first.
class Answers {
public:
    Answers(int items, int variants, int fill);
    Answers &set(std::initializer_list<int> items, int answer);
    Answers &set(int item, int answer);
    Answers &range(int first, int last, int answer);
    // Variant k of every item carries points[k - 1] (as far as the run has variants).
    Answers &pointsByVariant(std::initializer_list<double> points);
    Answers &points(int variant, int item, double value);
    operator const TestArrays &() const { return m_arrays; }

private:
    TestArrays m_arrays;
};

struct Outcome {
    ScoreSet scores;
    QString text;
    int AzL = 0;
};
// One pass of the dispatch over a new subject's scores.
Outcome score(Tst test, const TestArrays &answers);

// The entries (item, keyed answer) of a scale in the order of its key.
std::vector<std::pair<int, int>> entriesOf(const ScaleKey &key);
std::vector<int> itemsOf(const ItemList &items);
