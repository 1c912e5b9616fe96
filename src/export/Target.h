// An output file of an export: written under a temporary name and moved into place whole; a name that is taken
// is refused unless the user asked to replace the file.
#pragma once

#include "base/OutputFile.h"
#include "base/Result.h"

#include <QIODevice>
#include <QString>

#include <memory>

namespace exporting {

enum class IfExists { Refuse, Replace };

// The message for a file that is there and may not be replaced: the path, then the reason.
QString takenMessage(const QString &path);

class Target {
public:
    static store::Result<std::unique_ptr<Target>> create(const QString &path, IfExists ifExists);

    QIODevice &file() { return m_out->file(); }
    const QString &temporaryPath() const { return m_out->temporaryPath(); }
    const QString &path() const { return m_path; }

    // Moves the finished file into place. When replacing, the file is placed beside the old one ("name (2).ext")
    // and then renamed over it in one step: the old file stays whole until the new one takes its name.
    store::Result<QString> place();

private:
    Target(QString path, IfExists ifExists, std::unique_ptr<output::OutputFile> out)
        : m_path(std::move(path)), m_ifExists(ifExists), m_out(std::move(out))
    {
    }
    QString m_path;
    IfExists m_ifExists;
    std::unique_ptr<output::OutputFile> m_out;
};

} // namespace exporting
