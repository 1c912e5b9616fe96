#include "Screens.h"
#include "journal/Journal.h"
