// The test-selection screen.
#include "frmVybTst.h"

#include "portrait/frmPsyP.h"
#include "registration/frmRegPerson.h"
#include "testing/frmPsy.h"

#include <QListWidget>
#include <QPushButton>

frmVybTst::frmVybTst()
    : Screen("frmVybTst", QStringLiteral("Выбирите психологический тест"), 11685, 6510, true)
{
    m_List1 = new QListWidget(this);
    m_List1->setObjectName(QStringLiteral("List1"));
    m_List1->setToolTip(QStringLiteral("Укажите психологический тест"));
    m_List1->setGeometry(Screens::twipsToPixelsX(120), Screens::twipsToPixelsY(120),
                         width() - Screens::twipsToPixelsX(240), height() - Screens::twipsToPixelsY(1200));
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
    connect(m_cmdBack, &QPushButton::clicked, this, &frmVybTst::cmdBack_Click);
    connect(m_cmdNext, &QPushButton::clicked, this, &frmVybTst::cmdNext_Click);
    connect(m_cmdExit, &QPushButton::clicked, this, &frmVybTst::cmdExit_Click);
}

void frmVybTst::load()
{
    centre();
}

void frmVybTst::cmdBack_Click()
{
    Screens::show<frmRegPerson>();
    close();
    Screens::clearConn();
}

void frmVybTst::cmdNext_Click()
{
    Screens::show<frmPsy>();
    close();
    Screens::clearConn();
}

void frmVybTst::Label2_Click()
{
    Screens::show<frmPsyP>();
    close();
    Screens::clearConn();
}

void frmVybTst::cmdExit_Click()
{
    close();
    Screens::clearConn();
    Screens::endProgram();
}
