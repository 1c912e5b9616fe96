// The profile charts and printing from the program's own module, loaded the first time a window asks for them.
#pragma once

#include "ui/ChartsAndPrinting.h"

#include <QLibrary>
#include <QString>

namespace Msg {
class Boxes;
}

class ChartsModule : public ChartsAndPrintingSource {
public:
    explicit ChartsModule(Msg::Boxes &boxes, const QString &file = installedFile());
    // Where the module lies: lib/<architecture>/evrimo/ beside the program's bin/ (or, in a build, beside its src/).
    static QString installedFile();

    // The entries, loaded once and never unloaded (windows of the module's code may be open until the end); when
    // the module cannot be loaded the user is told each time something asks for it, and nothing else happens.
    const ChartsAndPrinting *get(QWidget *parent) override;

private:
    Msg::Boxes &m_boxes;
    QLibrary m_library;
    const ChartsAndPrinting *m_entries = nullptr;
};
