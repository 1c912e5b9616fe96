#include "app/ScreenFlow.h"
