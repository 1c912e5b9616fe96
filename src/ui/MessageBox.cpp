// Message boxes, with a recorder and scripted answers for tests.
#include "MessageBox.h"

#include <QAbstractButton>

#include <utility>

namespace Msg {
namespace {

bool g_testMode = false;
TestAnswerer g_answerer;
std::vector<Shown> g_shown;

QMessageBox::StandardButton defaultAnswer(QMessageBox::StandardButtons buttons)
{
    if (buttons.testFlag(QMessageBox::Cancel))
        return QMessageBox::Cancel;
    if (buttons.testFlag(QMessageBox::Ok))
        return QMessageBox::Ok;
    return QMessageBox::NoButton;
}

} // namespace

QMessageBox::StandardButton show(QWidget *parent, const QString &text, QMessageBox::Icon icon,
                                 QMessageBox::StandardButtons buttons, const QString &title)
{
    return choose(parent, text, icon, buttons, QMessageBox::NoButton, {}, title);
}

QMessageBox::StandardButton choose(QWidget *parent, const QString &text, QMessageBox::Icon icon,
                                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                   const ButtonTexts &texts, const QString &title)
{
    g_shown.push_back({text, title, icon, buttons, defaultButton});
    if (g_testMode) {
        const auto answer = g_answerer ? g_answerer(g_shown.back()) : std::nullopt;
        return answer.value_or(defaultButton != QMessageBox::NoButton ? defaultButton : defaultAnswer(buttons));
    }
    QMessageBox box(icon, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton) {
        // The default is the safe answer, and Esc or the close box give it too.
        box.setDefaultButton(defaultButton);
        box.setEscapeButton(defaultButton);
    } else if (buttons.testFlag(QMessageBox::Ok))
        box.setDefaultButton(QMessageBox::Ok);
    for (const auto &[which, label] : texts)
        if (QAbstractButton *b = box.button(which))
            b->setText(label);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void error(QWidget *parent, const QString &text, const QString &title)
{
    show(parent, text, QMessageBox::Critical, QMessageBox::Ok, title);
}

bool askOkCancel(QWidget *parent, const QString &text, const QString &title)
{
    return show(parent, text, QMessageBox::NoIcon, QMessageBox::Ok | QMessageBox::Cancel, title) == QMessageBox::Ok;
}

void setTestMode(bool on)
{
    g_testMode = on;
}

void setTestAnswerer(TestAnswerer answerer)
{
    g_answerer = std::move(answerer);
}

const std::vector<Shown> &shown()
{
    return g_shown;
}

void clearShown()
{
    g_shown.clear();
}

} // namespace Msg
