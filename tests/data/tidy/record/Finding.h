// A fixture of the static checks' record of clean passes: the header changed under its unit, now reading a null
// pointer on the path the unit takes.
inline int twice(int v)
{
    const int *none = nullptr;
    return v * *none;
}
