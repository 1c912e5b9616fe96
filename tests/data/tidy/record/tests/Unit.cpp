// A fixture of the static checks' record of clean passes: a clean unit that includes a header.
#include "Value.h"

int four()
{
    return twice(2);
}
