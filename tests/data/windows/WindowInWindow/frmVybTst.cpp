// A window that opens another window itself: the window check must refuse it (its own header is allowed).
#include "frmVybTst.h"

#include "testing/frmPsy.h"
#include "ui/Screens.h"
