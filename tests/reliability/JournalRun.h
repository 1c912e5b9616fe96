// One finished run of the Ehlers test by the subject of the crash tests, numbered so that two runs in a row give
// different results: the writer keeps and stores it, the test works out what it must find.
#pragma once

#include "base/mdlPsy.h"
#include "testing/TestRun.h"

inline TestRun ehlersRun(int n)
{
    MdlPsy state;
    state.KoD = 1;
    state.Famil = QStringLiteral("Крашев");
    state.Imya = QStringLiteral("Пётр");
    state.Otchest = QStringLiteral("Ильич");
    state.NumTst = numTstOf(Tst::EhlersSuccess);
    state.NamTst = QStringLiteral("Тест Элерса (МУ)");
    state.KolVopr = 41;
    state.KolVar = 2;
    state.arrays = TestArrays::create(41, 2);
    TestRun run = TestRun::fromState(state);
    // The first n % 42 questions answered with 1, the rest with 2: one answer more or less changes the count.
    for (int q = 1; q <= 41; ++q)
        run.answer(q <= n % 42 ? 1 : 2);
    run.score();
    return run;
}
