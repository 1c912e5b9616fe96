// The user's guide, opened by F1.
#pragma once

class QWidget;

// Opens the guide in the system's viewer of HTML pages; says so when it is not installed or cannot be opened.
void openGuide(QWidget *parent);
