// Message boxes, and their recording and answers for a test that asks.
#include "MessageBox.h"

#include <QAbstractButton>

#include <utility>

namespace Msg {
namespace {

// When answering is on and neither the answerer nor the caller names an answer, Cancel is taken
// over OK. A test that gives no answer thus takes the cautious way; a box with neither button gets
// NoButton.
QMessageBox::StandardButton defaultAnswer(QMessageBox::StandardButtons buttons)
{
    if (buttons.testFlag(QMessageBox::Cancel))
        return QMessageBox::Cancel;
    if (buttons.testFlag(QMessageBox::Ok))
        return QMessageBox::Ok;
    return QMessageBox::NoButton;
}

} // namespace

QMessageBox::StandardButton Boxes::show(QWidget *parent, const QString &text, QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons, const QString &title)
{
    // show is choose with no default button and no texts of its own, so only OK, where the box has
    // one, becomes the button Enter takes.
    return choose(parent, text, icon, buttons, QMessageBox::NoButton, {}, title);
}

QMessageBox::StandardButton Boxes::choose(QWidget *parent, const QString &text, QMessageBox::Icon icon,
                                          QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton, const ButtonTexts &texts,
                                          const QString &title)
{
    const Shown box{text, title, icon, buttons, defaultButton};
    // Recording is checked apart from answering: once answerInstead() has run, every box is
    // recorded, even after setAnswering(false) lets boxes show again.
    if (m_recording)
        m_shown.push_back(box);
    if (m_answering) {
        // An empty answerer, or one that returns nullopt, falls back to the caller's default, else
        // to defaultAnswer. For example, askOkCancel with no answerer returns Cancel, so false.
        const auto answer = m_answerer ? m_answerer(box) : std::nullopt;
        return answer.value_or(defaultButton != QMessageBox::NoButton ? defaultButton : defaultAnswer(buttons));
    }
    QMessageBox shown(icon, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton) {
        // The default is the safe answer, and Esc or the close box give it too.
        shown.setDefaultButton(defaultButton);
        shown.setEscapeButton(defaultButton);
    } else if (buttons.testFlag(QMessageBox::Ok))
        shown.setDefaultButton(QMessageBox::Ok);
    // A text for a button the box lacks is dropped, since button() gives null for it.
    for (const auto &[which, label] : texts)
        if (QAbstractButton *b = shown.button(which))
            b->setText(label);
    // For a box of standard buttons, exec() returns the value of the StandardButton pressed, so
    // the cast gives it back.
    return static_cast<QMessageBox::StandardButton>(shown.exec());
}

void Boxes::error(QWidget *parent, const QString &text, const QString &title)
{
    show(parent, text, QMessageBox::Critical, QMessageBox::Ok, title);
}

bool Boxes::askOkCancel(QWidget *parent, const QString &text, const QString &title)
{
    return show(parent, text, QMessageBox::NoIcon, QMessageBox::Ok | QMessageBox::Cancel, title) == QMessageBox::Ok;
}

void Boxes::answerInstead(Answerer answerer)
{
    // Both flags stay set from here on; only setAnswering turns answering off, and nothing turns
    // recording off.
    m_recording = true;
    m_answering = true;
    m_answerer = std::move(answerer);
}

void Boxes::setAnswerer(Answerer answerer)
{
    // Only the answerer changes; whether boxes are answered or recorded stays as it was.
    m_answerer = std::move(answerer);
}

} // namespace Msg
