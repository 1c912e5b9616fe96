// The questions of a test as table Psy holds them, read into the arrays a run works on.
#pragma once

#include "base/TestArrays.h"
#include "store/Store.h"

#include <optional>

// The points of a variant as table Psy holds them; null when they are not a number at all (null, or a text that is
// not one). A number may still be infinite or not a number (NaN): the callers that need points refuse those.
std::optional<double> readPoints(const QVariant &v);

// Fills `arrays` from table Psy: the questions of test numTst in NumVopr order, numbered from 1. Rows beyond the
// arrays have no place in them and are not read. Variant texts and points are read only for 2, 3, 4 or 7 variants;
// a point that is not a finite number reads as 0, unless `requirePoints` makes it, or a missing point, an error.
store::Result<void> loadQuestions(const store::ConnectionPtr &conn, int numTst, int kolVar, TestArrays &arrays,
                                  bool requirePoints = false);
