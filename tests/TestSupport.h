// Helpers shared by the tests: temporary working folders and readable Russian in failure messages.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

class QWidget;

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

// A key held down: one press, `repeats` auto-repeated presses as the keyboard sends them, then the release. Each event
// goes to where the keys go at that moment, `target()`, since the first press may have opened another screen.
void holdKey(const std::function<QWidget *()> &target, Qt::Key key, const QString &text = {}, int repeats = 15);

// A double-click as the window system delivers it: press, release, the second press as a double-click, release.
// (QTest::mouseDClick of this Qt sends the double-click event alone.)
void doubleClick(QWidget *w);
