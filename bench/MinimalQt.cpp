// The floor for start-up: a bare Qt Widgets program that shows a maximised window with a menu bar and quits
// once it is on screen.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.menuBar()->addAction(QStringLiteral("Регистрация"));
    w.menuBar()->addAction(QStringLiteral("Анкетирование"));
    w.menuBar()->addAction(QStringLiteral("Выход"));
    w.showMaximized();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return QApplication::exec();
}
