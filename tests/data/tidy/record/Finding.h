// A fixture of the static checks' record of clean passes: the header changed under its unit, now with a stray
// semicolon after a condition.
inline int twice(int v)
{
    if (v > 0);
    return v * 2;
}
