#pragma once
#include "base/ScoreSet.h"
