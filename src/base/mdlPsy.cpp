// The shared state and its start-up values.
#include "mdlPsy.h"

MdlPsy &mdlPsy()
{
    static MdlPsy state;
    return state;
}

void resetMdlPsy()
{
    mdlPsy() = MdlPsy{};
}
