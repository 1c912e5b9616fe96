// Helpers shared by the tests of the windows: keys and clicks as the window system delivers them.
#pragma once

#include "TestSupport.h"

#include <QPoint>
#include <QString>

#include <functional>

class QWidget;

// A key held down: one press, `repeats` auto-repeated presses as the keyboard sends them, then the release. Each event
// goes to where the keys go at that moment, `target()`, since the first press may have opened another screen.
void holdKey(const std::function<QWidget *()> &target, Qt::Key key, const QString &text = {}, int repeats = 15);

// A double-click as the window system delivers it: press, release, the second press as a double-click, release.
// (QTest::mouseDClick of this Qt sends the double-click event alone.)
void doubleClick(QWidget *w, QPoint at = {}); // at: the centre when null
