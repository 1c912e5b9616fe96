// Helpers shared by the tests.
#include "TestSupport.h"

#include "base/OutputFolder.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

// Keeps the current folder and the stored output folder, then makes the temporary folder both of
// them.
ScopedWorkDir::ScopedWorkDir()
    : m_previous(QDir::currentPath()), m_previousOutput(QSettings().value(QStringLiteral("output/folder")).toString())
{
    QDir::setCurrent(m_dir.path());
    output::rememberFolder(m_dir.path());
}

ScopedWorkDir::~ScopedWorkDir()
{
    QDir::setCurrent(m_previous);
    // An empty previous value removes the key rather than storing an empty folder.
    if (m_previousOutput.isEmpty())
        QSettings().remove(QStringLiteral("output/folder"));
    else
        output::rememberFolder(m_previousOutput);
}

QString testData(const QString &relativePath)
{
    QFile file(QStringLiteral(EVRIMO_SOURCE_DIR "/tests/data/") + relativePath);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read the expected document " << file.fileName().toStdString() << ": "
                      << file.errorString().toStdString();
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QStringList testDataLines(const QString &relativePath)
{
    QString text = testData(relativePath);
    // A final newline would give an empty last line. An empty or unreadable file gives no lines.
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.isEmpty() ? QStringList{} : text.split(u'\n');
}

QString testDataParagraph(const QString &relativePath)
{
    // Joined with nothing between the lines, so wrapped text must carry its own spaces.
    return testDataLines(relativePath).join(QString());
}
