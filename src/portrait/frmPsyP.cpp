// The portrait screen.
#include "frmPsyP.h"

#include "PortraitHistoryTab.h"
#include "PortraitLook.h"
#include "PortraitProfilesTab.h"
#include "base/mdlPsy.h"
#include "store/Session.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace {

using namespace portrait_look;

// The behaviour frame acts as a button: a click, Space or Enter turns the page.
class ClickableFrame : public QGroupBox {
    Q_OBJECT // its own class name lets the accessibility factory below find it
        public : using QGroupBox::QGroupBox;
    std::function<void()> onClick;

    void press()
    {
        if (onClick)
            onClick();
    }

protected:
    // One press, one page: the release after the second press of a double-click and an auto-repeated key do nothing.
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            m_pressed = true;
        QGroupBox::mousePressEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && std::exchange(m_pressed, false) &&
            rect().contains(e->position().toPoint()))
            press();
        QGroupBox::mouseReleaseEvent(e);
    }
    // A group box takes Space for its check box, so the keys are caught before it sees them.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() == Qt::Key_Space || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                if (!k->isAutoRepeat())
                    press();
                return true;
            }
        }
        return QGroupBox::event(e);
    }

private:
    bool m_pressed = false;
};

// Announces the behaviour frame as a button that accessibility tools can press.
class ClickableFrameAccessible : public QAccessibleWidget {
public:
    explicit ClickableFrameAccessible(ClickableFrame *frame) : QAccessibleWidget(frame, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<ClickableFrame *>(widget())->title();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            static_cast<ClickableFrame *>(widget())->press();
    }
};

QAccessibleInterface *clickableFrameFactory(const QString &className, QObject *object)
{
    if (className != QLatin1String("ClickableFrame"))
        return nullptr;
    if (auto *frame = qobject_cast<ClickableFrame *>(object))
        return new ClickableFrameAccessible(frame);
    return nullptr;
}

// The frame captions and box texts by control name.
struct Field {
    const char *name;
    QString PortraitTexts::*member;
};

constexpr std::array<Field, 15> kCaptions{{
    {"fraPsy", &PortraitTexts::keirseyCaption},
    {"Fra1", &PortraitTexts::pole1Caption},
    {"Fra2", &PortraitTexts::pole2Caption},
    {"Fra3", &PortraitTexts::pole3Caption},
    {"Fra4", &PortraitTexts::pole4Caption},
    {"FraOP", &PortraitTexts::behaviourCaption},
    {"fraMeh", &PortraitTexts::mehrabianCaption},
    {"fraAIZ", &PortraitTexts::eysenckCaption},
    {"fraSPI", &PortraitTexts::spielbergerCaption},
    {"fraHar", &PortraitTexts::leonhardCaption},
    {"fraPot", &PortraitTexts::potemkinaCaption},
    {"FraEl", &PortraitTexts::ehlersCaption},
    {"FraStr", &PortraitTexts::strelauCaption},
    {"fraKet", &PortraitTexts::cattellCaption},
    {"Frame1", &PortraitTexts::mmpiCaption},
}};

constexpr std::array<Field, 16> kBoxes{{
    {"txtTt", &PortraitTexts::keirseyText},
    {"Txt1", &PortraitTexts::pole1Text},
    {"Txt2", &PortraitTexts::pole2Text},
    {"Txt3", &PortraitTexts::pole3Text},
    {"Txt4", &PortraitTexts::pole4Text},
    {"txtSrPr", &PortraitTexts::behaviourHeading},
    {"txtChar", &PortraitTexts::behaviourText},
    {"txtMeh", &PortraitTexts::mehrabianText},
    {"txtAIZ", &PortraitTexts::eysenckText},
    {"txtSPI", &PortraitTexts::spielbergerText},
    {"txtLeo", &PortraitTexts::leonhardText},
    {"txtPot", &PortraitTexts::potemkinaText},
    {"txtEl", &PortraitTexts::ehlersText},
    {"txtStr", &PortraitTexts::strelauText},
    {"txtKet", &PortraitTexts::cattellText},
    {"txtMMPI", &PortraitTexts::mmpiText},
}};

void setBoxText(QWidget *box, const QString &text)
{
    if (auto *multi = qobject_cast<QPlainTextEdit *>(box)) {
        multi->setPlainText(text);
    } else if (auto *line = qobject_cast<QLineEdit *>(box)) {
        line->setText(text);
        line->setCursorPosition(0); // a text wider than the box shows its beginning
    }
}

} // namespace

frmPsyP::frmPsyP(const ScreenContext &ctx)
    : Screen("frmPsyP", QStringLiteral("Психологический портрет"), 15240, 10620, false), m_ctx(ctx)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(clickableFrameFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    // No minimise or maximise button; the window opens maximised, so the size of the base screen is lifted.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    m_SSTab1 = new QTabWidget(this);
    m_SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto *tab1 = new QWidget;
    auto *tab2 = new QWidget;
    auto *tab3 = new QWidget;
    m_SSTab1->addTab(tab1, QStringLiteral("Кейрси, Мехрабин, Айзенк, Спилбергер"));
    m_SSTab1->addTab(tab2, QStringLiteral("Леонгард, Потемкина, Элерс (МУ, ИН), Стреляу"));
    m_SSTab1->addTab(tab3, QStringLiteral("Кеттел, MMPI"));
    buildFirstTab(tab1);
    buildSecondTab(tab2);
    buildThirdTab(tab3);
    m_history = new PortraitHistoryTab;
    m_SSTab1->addTab(m_history, QStringLiteral("История"));
    m_profiles = new PortraitProfilesTab;
    m_SSTab1->addTab(m_profiles, QStringLiteral("Профили"));
    connect(m_SSTab1, &QTabWidget::currentChanged, this, &frmPsyP::SSTab1_Click);

    m_cmdExit = new QPushButton(QStringLiteral("Выход"), this);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    m_cmdExit->setDefault(true);
    connect(m_cmdExit, &QPushButton::clicked, this, &frmPsyP::cmdExit_Click);

    auto *exitRow = new QHBoxLayout;
    exitRow->addStretch();
    exitRow->addWidget(m_cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_SSTab1, 1);
    layout->addLayout(exitRow);
}

QGroupBox *frmPsyP::makeFrame(QWidget *parent, const char *name, const QString &caption)
{
    QGroupBox *frame =
        qstrcmp(name, "FraOP") == 0 ? new ClickableFrame(caption, parent) : new QGroupBox(caption, parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFont(captionFont());
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, kBackColour);
    pal.setColor(QPalette::WindowText, kCaptionColour);
    pal.setColor(QPalette::Text, kCaptionColour);
    frame->setPalette(pal);
    new QVBoxLayout(frame);
    return frame;
}

QWidget *frmPsyP::makeBox(QGroupBox *frame, const char *name, bool multiLine)
{
    QWidget *box;
    if (multiLine) {
        auto *edit = new QPlainTextEdit(frame);
        edit->setReadOnly(true);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit->setWordWrapMode(QTextOption::WordWrap);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        edit->setFrameShape(QFrame::NoFrame);
        box = edit;
    } else {
        auto *edit = new QLineEdit(frame);
        edit->setReadOnly(true);
        edit->setFrame(false);
        box = edit;
    }
    box->setObjectName(QLatin1String(name));
    box->setFont(boxFont());
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, kBackColour);
    pal.setColor(QPalette::Text, qstrcmp(name, "txtSrPr") == 0 ? kHeadingColour : kTextColour);
    box->setPalette(pal);
    // Announced by the caption of its frame.
    box->setAccessibleName(frame->title());
    frame->layout()->addWidget(box);
    return box;
}

void frmPsyP::buildFirstTab(QWidget *tab)
{
    const PortraitTexts design;
    auto *layout = new QVBoxLayout(tab);

    QGroupBox *fraPsy = makeFrame(tab, "fraPsy", design.keirseyCaption);
    makeBox(fraPsy, "txtTt", true);
    layout->addWidget(fraPsy, 2);

    auto *middle = new QHBoxLayout;
    auto *dims = new QGridLayout;
    const std::array<const char *, 4> frames{"Fra1", "Fra2", "Fra3", "Fra4"};
    const std::array<const char *, 4> boxes{"Txt1", "Txt2", "Txt3", "Txt4"};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        QGroupBox *frame = makeFrame(tab, frames[i], QString());
        makeBox(frame, boxes[i], true);
        dims->addWidget(frame, static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    middle->addLayout(dims, 2);

    m_FraOP = makeFrame(tab, "FraOP", design.behaviourCaption);
    m_FraOP->setCursor(Qt::PointingHandCursor);
    m_FraOP->setFocusPolicy(Qt::StrongFocus);
    static_cast<ClickableFrame *>(m_FraOP)->onClick = [this] { FraOP_Click(); };
    auto *heading = static_cast<QPlainTextEdit *>(makeBox(m_FraOP, "txtSrPr", true));
    heading->setMaximumHeight(heading->fontMetrics().lineSpacing() * 2 + 8);
    auto *text = static_cast<QPlainTextEdit *>(makeBox(m_FraOP, "txtChar", true));
    // The boxes fill most of the frame, so a click on them turns the page as well.
    for (QPlainTextEdit *box : {heading, text}) {
        box->viewport()->setCursor(Qt::PointingHandCursor);
        box->viewport()->installEventFilter(this);
        box->setFocusPolicy(Qt::NoFocus);
    }
    middle->addWidget(m_FraOP, 1);
    layout->addLayout(middle, 4);

    const std::array<std::pair<const char *, const char *>, 3> lines{
        {{"fraMeh", "txtMeh"}, {"fraAIZ", "txtAIZ"}, {"fraSPI", "txtSPI"}}};
    const std::array<QString, 3> captions{design.mehrabianCaption, design.eysenckCaption, design.spielbergerCaption};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QGroupBox *frame = makeFrame(tab, lines[i].first, captions[i]);
        makeBox(frame, lines[i].second, false);
        layout->addWidget(frame);
    }
}

void frmPsyP::buildSecondTab(QWidget *tab)
{
    const PortraitTexts design;
    auto *layout = new QVBoxLayout(tab);
    QGroupBox *fraHar = makeFrame(tab, "fraHar", design.leonhardCaption);
    makeBox(fraHar, "txtLeo", true);
    layout->addWidget(fraHar, 1);
    QGroupBox *fraPot = makeFrame(tab, "fraPot", design.potemkinaCaption);
    makeBox(fraPot, "txtPot", true);
    layout->addWidget(fraPot, 1);
    QGroupBox *fraEl = makeFrame(tab, "FraEl", design.ehlersCaption);
    makeBox(fraEl, "txtEl", false);
    layout->addWidget(fraEl);
    QGroupBox *fraStr = makeFrame(tab, "FraStr", design.strelauCaption);
    makeBox(fraStr, "txtStr", false);
    layout->addWidget(fraStr);
}

void frmPsyP::buildThirdTab(QWidget *tab)
{
    const PortraitTexts design;
    auto *layout = new QVBoxLayout(tab);
    QGroupBox *fraKet = makeFrame(tab, "fraKet", design.cattellCaption);
    makeBox(fraKet, "txtKet", true);
    layout->addWidget(fraKet, 1);
    QGroupBox *frame1 = makeFrame(tab, "Frame1", design.mmpiCaption);
    makeBox(frame1, "txtMMPI", true);
    layout->addWidget(frame1, 1);
}

void frmPsyP::lstRuns_SelectionChanged()
{
    m_history->compareChosen();
}

Screen::LoadResult frmPsyP::load()
{
    setWindowTitle(QStringLiteral("Психологический портрет"));
    centre();
    // Fill the screen even where no window manager maximises windows.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    m_texts = FillPortrait(m_ctx.state.scores);
    if (m_texts.keirseyTaken)
        m_ctx.state.KeType = m_texts.KeType;
    showTexts();
    m_history->showRuns(m_ctx.session, m_ctx.state);
    return LoadResult::Ready;
}

void frmPsyP::showTexts()
{
    for (const Field &f : kCaptions)
        if (auto *frame = findChild<QGroupBox *>(QLatin1String(f.name)))
            frame->setTitle(m_texts.*f.member);
    for (const Field &f : kBoxes)
        if (auto *box = findChild<QWidget *>(QLatin1String(f.name)))
            setBoxText(box, m_texts.*f.member);
}

void frmPsyP::showBehaviourPage()
{
    setBoxText(findChild<QWidget *>(QStringLiteral("txtSrPr")), m_texts.behaviourHeading);
    setBoxText(findChild<QWidget *>(QStringLiteral("txtChar")), m_texts.behaviourText);
}

void frmPsyP::FraOP_Click()
{
    turnBehaviourPage();
}

void frmPsyP::turnBehaviourPage()
{
    nextBehaviourPage(m_texts);
    showBehaviourPage();
}

bool frmPsyP::eventFilter(QObject *watched, QEvent *event)
{
    // A click in the boxes of the behaviour frame turns the page once: on the release of a press, not of the second
    // press of a double-click.
    const auto left = [event] { return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton; };
    if (event->type() == QEvent::MouseButtonPress && left())
        m_boxPressed = true;
    else if (event->type() == QEvent::MouseButtonRelease && left() && std::exchange(m_boxPressed, false))
        turnBehaviourPage();
    return Screen::eventFilter(watched, event);
}

void frmPsyP::SSTab1_Click()
{
    showChosenTab();
}

void frmPsyP::showChosenTab()
{
    if (m_SSTab1->currentWidget() == m_profiles && !m_profiles->built())
        m_profiles->build(m_texts.scores);
}

void frmPsyP::cmdExit_Click()
{
    close();
}

#include "frmPsyP.moc"
