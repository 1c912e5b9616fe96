// Эвримо: psychological diagnosis of pupils and students.
#include "app/Startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    if (const auto answered = answerCommandLine(argc, argv))
        return *answered;
    QApplication app(argc, argv);
    return runEvrimo(app);
}
