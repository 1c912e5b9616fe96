// A window that opens another window itself: the window check must refuse it (its own header is allowed).
#include "frmVybTst.h"

#include "shell/Screens.h"
#include "testing/frmPsy.h"
