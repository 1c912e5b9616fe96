// Where portraits and exports are saved: the folder the user chose, else a folder of their own documents.
#pragma once

#include "base/Result.h"

#include <QString>

namespace output {

// The user's documents folder's subfolder «Эвримо»: where a user looks for what the program made, wherever it was
// started from (the desktop menu's start works in a hidden folder of the user's data).
QString defaultFolder();

// The folder the user chose last (the setting output/folder), else defaultFolder().
QString folder();

// Remembers `chosen` as the folder for what is saved from now on.
void rememberFolder(const QString &chosen);

// folder(), created when it is not there; the message says which folder could not be made.
store::Result<QString> ensureFolder();

} // namespace output
