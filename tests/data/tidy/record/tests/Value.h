// A fixture of the static checks' record of clean passes: the header that the test changes under its unit.
inline int twice(int v)
{
    return 2 * v;
}
