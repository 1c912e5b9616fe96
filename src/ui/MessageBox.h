// The one way the program shows a message box, so that tests can read and answer every box.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Msg {

inline const QString kAppTitle = QStringLiteral("Эвримо");

struct Shown {
    QString text;
    QString title;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton; // when the box names one (choose)
};

// Texts of its own for some buttons of a box: «Открыть» on QMessageBox::Open, say.
using ButtonTexts = std::vector<std::pair<QMessageBox::StandardButton, QString>>;

// Shows a modal box and returns the button pressed.
QMessageBox::StandardButton show(QWidget *parent, const QString &text, QMessageBox::Icon icon,
                                 QMessageBox::StandardButtons buttons, const QString &title = kAppTitle);
// A failure the user can mend: error icon, one OK button.
void error(QWidget *parent, const QString &text, const QString &title = kAppTitle);
// A question with OK and Cancel and no icon; true for OK.
bool askOkCancel(QWidget *parent, const QString &text, const QString &title = kAppTitle);

// A box whose default button (taken by Enter, Esc and the close box, and the answer in test mode when the test gives
// none) is `defaultButton`, and whose buttons may carry texts of their own; returns the button pressed.
QMessageBox::StandardButton choose(QWidget *parent, const QString &text, QMessageBox::Icon icon,
                                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                   const ButtonTexts &texts = {}, const QString &title = kAppTitle);

// Test hooks. Every box is recorded. In test mode no box is shown: the test's answerer is asked for the answer, and
// without an answerer, or when it gives none, the box's own default is returned (Cancel where there is one, else OK).
using TestAnswerer = std::function<std::optional<QMessageBox::StandardButton>(const Shown &)>;
void setTestMode(bool on);
void setTestAnswerer(TestAnswerer answerer);
const std::vector<Shown> &shown();
void clearShown();

} // namespace Msg
