// Answer patterns and a scoring run for the scoring tests.
#include "ScoringTestSupport.h"

// Every item from 1 to items is set to fill before any chained set or range call. An Answers
// object never has an unset item, and fill 0 gives a run in which no keyed answer was chosen.
Answers::Answers(int items, int variants, int fill) : m_arrays(TestArrays::create(items, variants))
{
    range(1, items, fill);
}

Answers &Answers::set(std::initializer_list<int> items, int answer)
{
    for (int i : items)
        set(i, answer);
    return *this;
}

Answers &Answers::set(int item, int answer)
{
    // Otv is indexed by the item number itself, counting from 1 as range and the callers do.
    m_arrays.Otv[item] = static_cast<qint16>(answer);
    return *this;
}

Answers &Answers::range(int first, int last, int answer)
{
    for (int i = first; i <= last; ++i)
        set(i, answer);
    return *this;
}

// The k-th element of points becomes the points of variant k on every item. Elements past
// variants() are ignored, so {1, 2, 3, 4} on a run of two variants sets only variants 1 and 2.
Answers &Answers::pointsByVariant(std::initializer_list<double> points)
{
    int k = 1;
    for (double p : points) {
        if (k > m_arrays.variants())
            break;
        for (int i = 1; i <= m_arrays.questions(); ++i)
            m_arrays.Bal[k][i] = p;
        ++k;
    }
    return *this;
}

Answers &Answers::points(int variant, int item, double value)
{
    m_arrays.Bal[variant][item] = value;
    return *this;
}

Outcome score(Tst test, const TestArrays &answers)
{
    ScoreSet scores;
    // The pass starts from an empty ScoreSet with AzL 0. The Outcome then carries what scoreTest
    // left in scores, resultText and AzL.
    ScoringPass pass{answers, scores, 0, {}};
    scoreTest(test, pass);
    return {scores, pass.resultText, pass.AzL};
}

std::vector<std::pair<int, int>> entriesOf(const ScaleKey &key)
{
    std::vector<std::pair<int, int>> entries;
    // Answer 1 entries come first, then answers 2 and 3, each in the order its ItemList holds
    // them.
    for (int answer = 1; answer <= 3; ++answer)
        for (int item : itemsOf(key.keyedWith(answer)))
            entries.emplace_back(item, answer);
    return entries;
}

std::vector<int> itemsOf(const ItemList &items)
{
    std::vector<int> out;
    // Entries of zero or below are skipped, so unused slots of a key list are not counted as
    // items.
    for (int i : items)
        if (i > 0)
            out.push_back(i);
    return out;
}
