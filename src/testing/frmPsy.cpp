// The test screen.
#include "frmPsy.h"

#include "testing/frmVybTst.h"

#include <QPushButton>

frmPsy::frmPsy()
    : Screen("frmPsy", QStringLiteral("Отвечайте на вопросы, не задумываясь надолго (ответ должен быть интуитивным)"),
             13995, 8850, true)
{
    m_cmdExit = new QPushButton(QStringLiteral("Выход"), this);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    m_cmdExit->setGeometry(width() - Screens::twipsToPixelsX(1700), height() - Screens::twipsToPixelsY(700),
                           Screens::twipsToPixelsX(1500), Screens::twipsToPixelsY(450));
    connect(m_cmdExit, &QPushButton::clicked, this, &frmPsy::cmdExit_Click);
}

void frmPsy::load()
{
    centre();
}

void frmPsy::cmdExit_Click()
{
    Screens::show<frmVybTst>();
    close();
    Screens::clearConn();
}
