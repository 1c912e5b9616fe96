// The main window.
#include "frmTitM.h"

#include "Startup.h"
#include "install/Guide.h"
#include "store/Session.h"
#include "ui/MessageBox.h"
#include "ui/Screens.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QShortcut>

namespace {

// Gives a painted text to assistive tools: a label in the text's place that draws nothing itself.
class PaintedTextName : public QLabel {
public:
    // The label carries the text for assistive tools only; it lets mouse events pass through to
    // the TitleView beneath it.
    PaintedTextName(const QString &name, QWidget *parent) : QLabel(name, parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // Draws nothing, so TitleView's own shadowed painting stays visible under the label.
    void paintEvent(QPaintEvent *) override {}
};

// The three-line title with its grey shadows and the year below, centred.
class TitleView : public QWidget {
public:
    // The two labels get no geometry here; resizeEvent places them from placement(), the same
    // rectangles paintEvent draws into.
    explicit TitleView(QWidget *parent)
        : QWidget(parent), m_title(QStringLiteral("СИСТЕМА ПСИХОЛОГИЧЕСКОГО ДИАГНОСТИРОВАНИЯ"), this),
          m_year(QStringLiteral("2008"), this)
    {
        setObjectName(QStringLiteral("TitleView"));
        // paintEvent fills the whole rectangle dark blue itself, so Qt's background fill is not
        // needed.
        setAutoFillBackground(false);
        m_title.setObjectName(QStringLiteral("lblTitle"));
        m_year.setObjectName(QStringLiteral("lblYear"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 64));
        const QStringList lines{QStringLiteral("СИСТЕМА"), QStringLiteral("ПСИХОЛОГИЧЕСКОГО"),
                                QStringLiteral("ДИАГНОСТИРОВАНИЯ")};
        const int shadowX = Screens::twipsToPixelsX(40);
        const int shadowY = Screens::twipsToPixelsY(40);
        const Placement l = placement();
        int y = l.title.top();
        // Each line is drawn twice: grey at the shadow offset, then yellow at the line's own
        // place. Drawing the yellow second keeps it on top of the shadow.
        for (const QString &line : lines) {
            const QRect r(0, y, width(), l.lineHeight);
            p.setFont(titleFont());
            p.setPen(QColor(128, 128, 128));
            p.drawText(r.translated(shadowX, shadowY), Qt::AlignHCenter | Qt::AlignVCenter, line);
            p.setPen(QColor(255, 255, 0));
            p.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, line);
            y += l.lineHeight;
        }
        p.setFont(yearFont());
        p.setPen(QColor(0, 255, 0));
        p.drawText(l.year, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("2008"));
    }

    // placement() depends on the widget's size, so the labels are moved again on every resize to
    // stay over the painted text.
    void resizeEvent(QResizeEvent *) override
    {
        const Placement l = placement();
        m_title.setGeometry(l.title);
        m_year.setGeometry(l.year);
    }

private:
    struct Placement {
        int lineHeight;
        QRect title; // the three lines
        QRect year;
    };

    static QFont titleFont() { return QFont(QStringLiteral("Arial"), 48, QFont::Bold); }
    static QFont yearFont() { return QFont(QStringLiteral("Arial"), 36, QFont::Bold); }

    // The block is three title lines plus two year heights (an empty line, then the year), centred
    // vertically. For example, with height 600, lineH 80 and year height 60, top = (600 - 360) / 2
    // = 120, the title spans 120 to 360, and the year rectangle starts at 120 + 240 + 60 = 420. A
    // widget shorter than the block gives a negative top.
    Placement placement() const
    {
        const QFontMetrics tm(titleFont(), this);
        const QFontMetrics ym(yearFont(), this);
        const int lineH = tm.height();
        const int top = (height() - (lineH * 3 + ym.height() * 2)) / 2;
        return {lineH, QRect(0, top, width(), lineH * 3),
                QRect(0, top + lineH * 3 + ym.height(), width(), ym.height())};
    }

    PaintedTextName m_title;
    PaintedTextName m_year;
};

} // namespace

frmTitM::frmTitM(const ScreenContext &ctx, QWidget *parent) : QMainWindow(parent), m_ctx(ctx), m_session(ctx.session)
{
    setObjectName(QStringLiteral("frmTitM"));
    setWindowTitle(QStringLiteral("Эвримо"));
    // Maximised, without minimise or maximise buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The dark blue belongs to the title area; the menu bar keeps the system's look so it stays readable.
    setCentralWidget(new TitleView(this));

    // The item reached by the keyboard shows as such.
    menuBar()->setStyle(Screens::keyboardMarks());
    // Each menu entry is a bare action on the bar with no submenu. Its slot only emits a signal,
    // and whatever is connected to that signal decides what opens.
    m_mnuFile = menuBar()->addAction(QStringLiteral("Регистрация"));
    m_mnuFile->setObjectName(QStringLiteral("mnuFile"));
    m_mnuAnk = menuBar()->addAction(QStringLiteral("Анкетирование"));
    m_mnuAnk->setObjectName(QStringLiteral("mnuAnk"));
    m_mnuExport = menuBar()->addAction(QStringLiteral("Экспорт"));
    m_mnuExport->setObjectName(QStringLiteral("mnuExport"));
    m_mnuClass = menuBar()->addAction(QStringLiteral("Класс"));
    m_mnuClass->setObjectName(QStringLiteral("mnuClass"));
    m_mnuExit = menuBar()->addAction(QStringLiteral("Выход"));
    m_mnuExit->setObjectName(QStringLiteral("mnuExit"));
    // After the items of the program's design: the way back to the choice of the database that «Позже» put off.
    m_mnuDatabase = menuBar()->addAction(QStringLiteral("База данных…"));
    m_mnuDatabase->setObjectName(QStringLiteral("mnuDatabase"));
    connect(m_mnuDatabase, &QAction::triggered, this, &frmTitM::mnuDatabase_Click);
    connect(m_mnuFile, &QAction::triggered, this, &frmTitM::mnuFile_Click);
    connect(m_mnuAnk, &QAction::triggered, this, &frmTitM::mnuAnk_Click);
    connect(m_mnuExport, &QAction::triggered, this, &frmTitM::mnuExport_Click);
    connect(m_mnuClass, &QAction::triggered, this, &frmTitM::mnuClass_Click);
    connect(m_mnuExit, &QAction::triggered, this, &frmTitM::mnuExit_Click);

    // F1 opens the guide from every screen of the program.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setObjectName(QStringLiteral("keyF1"));
    // Application-wide context: F1 fires even while another top-level window has the focus.
    help->setContext(Qt::ApplicationShortcut);
    connect(help, &QShortcut::activated, this, &frmTitM::Form_KeyF1);

    Screens::installKeyRules();
    // Called last, so the settings are read and kept runs stored before the constructor returns
    // and the window can be shown.
    Form_Load();
}

void frmTitM::Form_Load()
{
    prepareSession();
}

void frmTitM::prepareSession()
{
    m_session.loadDbSettings();
    // The message does not stop the load. storeKeptRunsAtStart is still called with missing
    // settings.
    if (m_session.DbLocation.isEmpty() || m_session.DbProvider.isEmpty())
        m_ctx.boxes.error(this, QStringLiteral("Проверьте наличие базы данных BDPsy.mdb!"));
    storeKeptRunsAtStart(m_ctx, this);
}

void frmTitM::Form_KeyF1()
{
    // The guide gets the currently active window as its parent, so it stacks over the screen in
    // use. It falls back to the main window when no window of the application is active.
    openGuide(m_ctx.boxes, QApplication::activeWindow() ? QApplication::activeWindow() : this);
}

void frmTitM::mnuFile_Click()
{
    requestRegistration();
}

void frmTitM::requestRegistration()
{
    emit registrationRequested();
}

void frmTitM::mnuAnk_Click()
{
    emit questionnaireRequested();
}

void frmTitM::mnuExport_Click()
{
    emit exportRequested();
}

void frmTitM::mnuClass_Click()
{
    emit classRequested();
}

void frmTitM::mnuExit_Click()
{
    emit exitRequested();
}

void frmTitM::mnuDatabase_Click()
{
    emit databaseRequested();
}

// When the flow itself is ending the program, endRequested() is true and no second exitRequested
// is emitted. In every case the close is accepted.
void frmTitM::closeEvent(QCloseEvent *event)
{
    // Ending the program closes this window too; that close is no new request.
    if (!m_ctx.screens.endRequested())
        mnuExit_Click();
    event->accept();
}
