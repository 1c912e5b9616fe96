// A fixture of the static checks' record of clean passes: the header changed under its unit, now dividing whole
// numbers where a fraction is meant.
inline double half(int v)
{
    return v / 2 * 1.0;
}
inline int twice(int v)
{
    return static_cast<int>(half(v) * 4);
}
