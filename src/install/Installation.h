// Where the program finds what is installed with it (the bundled content, the guide) and where it keeps a user's data
// when it is started from the desktop menu.
#pragma once

#include <QString>

namespace install {

// The installed share folder of a program in `programDir`: <prefix>/share/evrimo beside <prefix>/bin.
QString shareDir(const QString &programDir);

// The content folder a new database is built from, installed with the program (a build tree is laid out the same
// way); empty when it is not there.
QString bundledContentDir(const QString &programDir);

// The guide's first page: the installed one (<prefix>/share/evrimo/guide/index.html: with the program's data, since
// F1 needs it where documentation may be left out); empty when it is not there.
QString guideFile(const QString &programDir);

// The user's data folder, ~/.local/share/evrimo: the working folder of a start from the desktop menu.
QString userDataFolder();

// Makes the user's data folder the working folder, creating it when needed. False, with the reason in `error`, when
// it cannot be created or entered.
bool enterUserDataFolder(QString *error);

} // namespace install
