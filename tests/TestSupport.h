// Helpers shared by the tests: temporary working folders, expected documents under tests/data and readable Russian
// in failure messages.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Lets GoogleTest print QStrings as UTF-8 text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// A temporary folder that is the working directory while the object lives, and the folder chosen for portraits and
// exports (so what a test saves stays in it).
class ScopedWorkDir {
public:
    ScopedWorkDir();
    ~ScopedWorkDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
    QString m_previousOutput;
};

// A file under tests/data (`relativePath` as "portrait/keirsey-descriptions.txt"), read as UTF-8. A file that cannot
// be read fails the test and gives an empty text.
QString testData(const QString &relativePath);
// The same file as lines, without their line ends; a final line end starts no further line.
QStringList testDataLines(const QString &relativePath);
// The same file's lines joined without separators: one long paragraph kept in the file in readable lines.
QString testDataParagraph(const QString &relativePath);
