// MMPI scoring (test 6): thirty research scales, each the share of its keyed items answered the keyed way.
#pragma once

#include "MmpiKey.h"
#include "Scoring.h"

#include <span>

// Counts and converts the first fifteen scales (A to Es).
void ScoreMMPI1(ScoringPass &pass);
// Counts and converts the other fifteen (Et to N), then writes the result text of all thirty.
void ScoreMMPI2(ScoringPass &pass);
// Both routines with another key of the same shape (a corrected key tried on stored runs before it replaces this one).
void scoreMmpiWith(std::span<const MmpiScale> key, ScoringPass &pass);
