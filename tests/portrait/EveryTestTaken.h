// A subject who took every test, for the profile chart tests.
#pragma once

#include "base/ScoreSet.h"

// Every column its own value, so that a scale shown in the wrong place is seen; the losing Keirsey poles are 0.
inline ScoreSet everyTestTaken()
{
    ScoreSet s;
    for (const ScoreColumn &c : scoreColumns()) {
        const double v = 0.05 + 0.011 * static_cast<int>(c.id);
        s[c.id] = c.single ? Score::ofSingle(static_cast<float>(v)) : Score::ofDouble(v);
    }
    for (Sc losing : {Sc::KeI, Sc::KeN, Sc::KeT, Sc::KeJ})
        s[losing] = Score::whole(0);
    return s;
}
