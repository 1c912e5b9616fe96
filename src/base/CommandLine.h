// The program's command line: which database to use, the user's data folder, help and version.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct CommandLine {
    std::optional<QString> database; // --database FILE|ADDRESS
    bool userFolder = false;         // --user-folder: work in the user's data folder (the desktop menu's start)
    bool help = false;
    bool version = false;
    // --report-start, left out of the help: for the test of an installed program, every dialog that comes up is named
    // and closed, and once the main window is shown the program names where it works and ends.
    bool reportStart = false;
    QString error; // why the arguments cannot be taken, in Russian; empty when they can
};

// Reads the arguments as the program was started with them (the first is the program itself).
CommandLine parseCommandLine(const QStringList &arguments);

// The text --help prints.
QString commandLineHelp();

// "Эвримо" and the program's version, as --version prints it.
QString programVersionLine();
