// The questions of a test as table Psy holds them, read into the arrays a run works on.
#pragma once

#include "shell/mdlPsy.h"
#include "store/Store.h"

// Fills `arrays` from table Psy: the questions of test numTst in NumVopr order, numbered from 1. Rows beyond the
// arrays have no place in them and are not read. Variant texts and points are read only for 2, 3, 4 or 7 variants;
// a point that is not a number reads as 0, unless `requirePoints` makes it, or a missing point, an error.
store::Result<void> loadQuestions(const store::ConnectionPtr &conn, int numTst, int kolVar, TestArrays &arrays,
                                  bool requirePoints = false);
