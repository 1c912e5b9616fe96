// The main window.
#include "frmTitM.h"

#include "MessageBox.h"
#include "Screens.h"
#include "Startup.h"
#include "mdlPsy.h"
#include "questionnaire/frmAnk.h"
#include "registration/frmRegPerson.h"

#include <QMenuBar>
#include <QPainter>

namespace {

// The three-line title with its grey shadows and the year below, centred.
class TitleView : public QWidget {
public:
    // paintEvent covers the whole area, so no background fill is needed.
    explicit TitleView(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("TitleView"));
        setAutoFillBackground(false);
    }

protected:
    // Fills the area dark blue, then draws each title line twice: first grey, offset by 40 twips
    // in each direction, then yellow on top, so the grey copy shows as a shadow. The block of
    // lines is centred vertically; when the widget is shorter than the block, y starts negative
    // and the top lines are clipped.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 64));
        QFont title(QStringLiteral("Arial"), 48, QFont::Bold);
        QFont year(QStringLiteral("Arial"), 36, QFont::Bold);
        const QStringList lines{QStringLiteral("СИСТЕМА"), QStringLiteral("ПСИХОЛОГИЧЕСКОГО"),
                                QStringLiteral("ДИАГНОСТИРОВАНИЯ")};
        const int shadowX = Screens::twipsToPixelsX(40);
        const int shadowY = Screens::twipsToPixelsY(40);
        const QFontMetrics tm(title, this);
        const QFontMetrics ym(year, this);
        const int lineH = tm.height();
        // The block is three title lines, one gap the height of the year font, and the year line.
        const int total = lineH * 3 + ym.height() * 2;
        int y = (height() - total) / 2;
        for (const QString &line : lines) {
            const QRect r(0, y, width(), lineH);
            p.setFont(title);
            p.setPen(QColor(128, 128, 128));
            p.drawText(r.translated(shadowX, shadowY), Qt::AlignHCenter | Qt::AlignVCenter, line);
            p.setPen(QColor(255, 255, 0));
            p.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, line);
            y += lineH;
        }
        // Leaves the gap between the title and the year.
        y += ym.height();
        p.setFont(year);
        p.setPen(QColor(0, 255, 0));
        p.drawText(QRect(0, y, width(), ym.height()), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("2008"));
    }
};

} // namespace

frmTitM::frmTitM(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmTitM"));
    setWindowTitle(QStringLiteral("Эвримо"));
    // Maximised, without minimise or maximise buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The dark blue belongs to the title area; the menu bar keeps the system's look so it stays readable.
    setCentralWidget(new TitleView(this));

    // The actions sit directly on the menu bar, so a click triggers them without opening a
    // drop-down.
    m_mnuFile = menuBar()->addAction(QStringLiteral("Регистрация"));
    m_mnuFile->setObjectName(QStringLiteral("mnuFile"));
    m_mnuAnk = menuBar()->addAction(QStringLiteral("Анкетирование"));
    m_mnuAnk->setObjectName(QStringLiteral("mnuAnk"));
    m_mnuExit = menuBar()->addAction(QStringLiteral("Выход"));
    m_mnuExit->setObjectName(QStringLiteral("mnuExit"));
    connect(m_mnuFile, &QAction::triggered, this, &frmTitM::mnuFile_Click);
    connect(m_mnuAnk, &QAction::triggered, this, &frmTitM::mnuAnk_Click);
    connect(m_mnuExit, &QAction::triggered, this, &frmTitM::mnuExit_Click);

    // Registered under its own type so that Screens::find<frmTitM>() returns it. Because it does
    // not go through Screens::show, WA_DeleteOnClose is not set.
    Screens::remember(typeid(frmTitM), this);
    // The load step runs inside the constructor, before the window is shown.
    Form_Load();
}

void frmTitM::Form_Load()
{
    MdlPsy &state = mdlPsy();
    loadDbSettings(state);
    // An empty file name or provider only raises a message; start-up goes on afterwards.
    if (state.DbFile.isEmpty() || state.DbProvider.isEmpty())
        Msg::error(this, QStringLiteral("Проверьте наличие базы данных BDPsy.mdb!"));
    storeKeptRunsAtStart(this);
}

void frmTitM::mnuFile_Click()
{
    // Creates and loads the registration screen, or brings the open one forward.
    Screens::show<frmRegPerson>();
    Screens::clearConn();
}

void frmTitM::mnuAnk_Click()
{
    Screens::show<frmAnk>();
}

void frmTitM::mnuExit_Click()
{
    // endProgram then closes every open screen without any of them taking its way out.
    Screens::clearConn();
    Screens::endProgram();
}
