// The user's guide, opened by F1.
#pragma once

class QWidget;
namespace Msg {
class Boxes;
}

// Opens the guide in the system's viewer of HTML pages; says so when it is not installed or cannot be opened.
void openGuide(Msg::Boxes &boxes, QWidget *parent);
