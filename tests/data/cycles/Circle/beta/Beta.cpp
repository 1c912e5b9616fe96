#include "Beta.h"
#include "alpha/Alpha.h"
