#include "base/ScoreSet.h"
#include "ui/Screens.h"
