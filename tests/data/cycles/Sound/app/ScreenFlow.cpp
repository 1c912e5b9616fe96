#include "testing/frmPsy.h"
#include "ui/Screens.h"
