// The message that a file was saved, with the ways to it.
#pragma once

#include <QString>

class QWidget;
namespace Msg {
class Boxes;
}

// Tells `text` (which names the file) and offers «Открыть» (the file in the program the desktop opens it with) and
// «Показать в папке» (the folder that holds it), besides OK.
void tellSaved(Msg::Boxes &boxes, QWidget *parent, const QString &text, const QString &file);
