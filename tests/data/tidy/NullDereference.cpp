// A fixture of the static checks: on one path the pointer read is null, which the static analyser finds.
int valueOf(const int *p, bool known)
{
    const int *q = known ? p : nullptr;
    return *q;
}
