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

// The program's message boxes. The application context holds one; every window shows its boxes through it.
class Boxes {
public:
    // Shows a modal box and returns the button pressed.
    QMessageBox::StandardButton show(QWidget *parent, const QString &text, QMessageBox::Icon icon,
                                     QMessageBox::StandardButtons buttons, const QString &title = kAppTitle);
    // A failure the user can mend: error icon, one OK button.
    void error(QWidget *parent, const QString &text, const QString &title = kAppTitle);
    // A question with OK and Cancel and no icon; true for OK.
    bool askOkCancel(QWidget *parent, const QString &text, const QString &title = kAppTitle);
    // A box whose default button (taken by Enter, Esc and the close box, and the answer when a test answers and
    // gives none) is `defaultButton`, and whose buttons may carry texts of their own; returns the button pressed.
    QMessageBox::StandardButton choose(QWidget *parent, const QString &text, QMessageBox::Icon icon,
                                       QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                       const ButtonTexts &texts = {}, const QString &title = kAppTitle);

    // For a test, and only when it asks: from now on no box is shown; each is recorded, and `answerer` is asked for
    // the answer. Without an answerer, or when it gives none, the box's own default is returned (Cancel where there
    // is one, else OK).
    using Answerer = std::function<std::optional<QMessageBox::StandardButton>(const Shown &)>;
    void answerInstead(Answerer answerer = {});
    void setAnswerer(Answerer answerer);
    // Off: the boxes are shown again, and still recorded (a test that reads a real box); the answerer is kept for
    // when it is on again.
    void setAnswering(bool on) { m_answering = on; }
    // The boxes recorded since answerInstead() or the last clearShown(); none when no test asked.
    const std::vector<Shown> &shown() const { return m_shown; }
    void clearShown() { m_shown.clear(); }

private:
    bool m_recording = false; // from the first answerInstead() on
    bool m_answering = false;
    Answerer m_answerer;
    std::vector<Shown> m_shown;
};

} // namespace Msg
