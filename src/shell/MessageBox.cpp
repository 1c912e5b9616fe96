// Message boxes, with a recorder and scripted answers for tests.
#include "MessageBox.h"

#include <deque>

namespace Msg {
namespace {

bool g_testMode = false;
std::deque<QMessageBox::StandardButton> g_answers;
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
    g_shown.push_back({text, title, icon, buttons});
    if (g_testMode) {
        if (g_answers.empty())
            return defaultAnswer(buttons);
        const auto answer = g_answers.front();
        g_answers.pop_front();
        return answer;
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
    return show(parent, text, QMessageBox::NoIcon, QMessageBox::Ok | QMessageBox::Cancel, title) == QMessageBox::Ok;
}

void setTestMode(bool on)
{
    g_testMode = on;
}

void queueAnswer(QMessageBox::StandardButton answer)
{
    g_answers.push_back(answer);
}

const std::vector<Shown> &shown()
{
    return g_shown;
}

void clearShown()
{
    g_shown.clear();
    g_answers.clear();
}

} // namespace Msg
