// The registration screen.
#include "frmRegPerson.h"

#include "shell/frmTitM.h"
#include "testing/frmVybTst.h"

#include <QPushButton>

frmRegPerson::frmRegPerson()
    : Screen("frmRegPerson", QStringLiteral("Укажите свои данные"), 11685, 6795, true)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 192, 192));
    setPalette(pal);
    setAutoFillBackground(true);

    auto button = [this](const char *name, const QString &text, int xTwips) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(Screens::twipsToPixelsX(xTwips), height() - Screens::twipsToPixelsY(700),
                       Screens::twipsToPixelsX(1500), Screens::twipsToPixelsY(450));
        return b;
    };
    m_cmdBack = button("cmdBack", QStringLiteral("Назад"), 6200);
    m_cmdNext = button("cmdNext", QStringLiteral("Дальше"), 7900);
    m_cmdExit = button("cmdExit", QStringLiteral("Выход"), 9600);
    connect(m_cmdBack, &QPushButton::clicked, this, &frmRegPerson::cmdBack_Click);
    connect(m_cmdNext, &QPushButton::clicked, this, &frmRegPerson::cmdNext_Click);
    connect(m_cmdExit, &QPushButton::clicked, this, &frmRegPerson::cmdExit_Click);
}

void frmRegPerson::load()
{
    centre();
}

void frmRegPerson::cmdBack_Click()
{
    if (auto *main = Screens::find<frmTitM>())
        main->raise();
    close();
    Screens::clearConn();
}

void frmRegPerson::cmdNext_Click()
{
    Screens::show<frmVybTst>();
    close();
    Screens::clearConn();
}

void frmRegPerson::cmdExit_Click()
{
    close();
    Screens::clearConn();
    Screens::endProgram();
}
