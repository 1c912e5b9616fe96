// Message boxes, with a recorder and scripted answers for tests.
#include "MessageBox.h"

#include <utility>

namespace Msg {
namespace {

// When set, show() opens no dialog and takes its answer from g_answerer or from defaultAnswer.
bool g_testMode = false;
TestAnswerer g_answerer;
// Every call to show() adds a record here, in test mode and outside it alike; only clearShown()
// empties it.
std::vector<Shown> g_shown;

// Cancel is preferred to Ok, so in test mode askOkCancel answers false unless the answerer returns
// Ok. A set without Cancel or Ok gives NoButton.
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
    // The record is made before the mode check, so tests can also read what a real dialog showed.
    g_shown.push_back({text, title, icon, buttons});
    if (g_testMode) {
        // The answerer receives the record just pushed. No answerer, or an answer of nullopt,
        // falls back to defaultAnswer. For example, Ok|Cancel with no answerer returns Cancel.
        const auto answer = g_answerer ? g_answerer(g_shown.back()) : std::nullopt;
        return answer.value_or(defaultAnswer(buttons));
    }
    QMessageBox box(icon, title, text, buttons, parent);
    if (buttons.testFlag(QMessageBox::Ok))
        box.setDefaultButton(QMessageBox::Ok);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void error(QWidget *parent, const QString &text, const QString &title)
{
    show(parent, text, QMessageBox::Critical, QMessageBox::Ok, title);
}

bool askOkCancel(QWidget *parent, const QString &text, const QString &title)
{
    // Only Ok counts as yes; every other result, including NoButton, is false.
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
