// The questionnaire screen.
#include "frmAnk.h"

#include "shell/frmTitM.h"

#include <QPushButton>

frmAnk::frmAnk() : Screen("frmAnk", QString(), 11610, 7815, true)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 255, 255));
    setPalette(pal);
    setAutoFillBackground(true);
    m_cmdNext = new QPushButton(QStringLiteral("Далее"), this);
    m_cmdNext->setObjectName(QStringLiteral("cmdNext"));
    m_cmdNext->setGeometry(width() - Screens::twipsToPixelsX(1700), height() - Screens::twipsToPixelsY(700),
                           Screens::twipsToPixelsX(1500), Screens::twipsToPixelsY(450));
    connect(m_cmdNext, &QPushButton::clicked, this, &frmAnk::cmdNext_Click);
}

void frmAnk::load()
{
    centre();
}

void frmAnk::cmdNext_Click()
{
    if (auto *main = Screens::find<frmTitM>())
        main->raise();
    close();
    Screens::clearConn();
}
