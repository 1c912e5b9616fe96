// Helpers shared by the tests: temporary working folders and readable Russian in failure messages.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <ostream>

// Lets GoogleTest print QStrings as UTF-8 text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// A temporary folder that is the working directory while the object lives.
class ScopedWorkDir {
public:
    ScopedWorkDir();
    ~ScopedWorkDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};
