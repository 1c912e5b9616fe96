// The portrait screen.
#include "frmPsyP.h"

#include <QPushButton>

frmPsyP::frmPsyP() : Screen("frmPsyP", QString(), 15240, 10620, false)
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_cmdExit = new QPushButton(QStringLiteral("Выход"), this);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    m_cmdExit->setGeometry(width() - Screens::twipsToPixelsX(1700), height() - Screens::twipsToPixelsY(700),
                           Screens::twipsToPixelsX(1500), Screens::twipsToPixelsY(450));
    connect(m_cmdExit, &QPushButton::clicked, this, &frmPsyP::cmdExit_Click);
}

void frmPsyP::load()
{
    setWindowTitle(QStringLiteral("Психологический портрет"));
    centre();
    setWindowState(Qt::WindowMaximized);
}

void frmPsyP::cmdExit_Click()
{
    close();
}
