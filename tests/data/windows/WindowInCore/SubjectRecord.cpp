// Core code that reaches for a window of another subsystem: the window check must refuse it.
#include "SubjectRecord.h"

#include "testing/frmVybTst.h"
