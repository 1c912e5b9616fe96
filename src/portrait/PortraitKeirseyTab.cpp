// The portrait screen's first tab.
#include "PortraitKeirseyTab.h"

#include "PortraitLook.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace {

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

// The frames of the four poles, in a grid of two by two (their stretch unused).
constexpr std::array<PortraitSection, 4> kPoles{{
    {"Fra1", &PortraitTexts::pole1Caption, "Txt1", &PortraitTexts::pole1Text, true, 0},
    {"Fra2", &PortraitTexts::pole2Caption, "Txt2", &PortraitTexts::pole2Text, true, 0},
    {"Fra3", &PortraitTexts::pole3Caption, "Txt3", &PortraitTexts::pole3Text, true, 0},
    {"Fra4", &PortraitTexts::pole4Caption, "Txt4", &PortraitTexts::pole4Text, true, 0},
}};

constexpr std::array<PortraitSection, 3> kLines{{
    {"fraMeh", &PortraitTexts::mehrabianCaption, "txtMeh", &PortraitTexts::mehrabianText, false, 0},
    {"fraAIZ", &PortraitTexts::eysenckCaption, "txtAIZ", &PortraitTexts::eysenckText, false, 0},
    {"fraSPI", &PortraitTexts::spielbergerCaption, "txtSPI", &PortraitTexts::spielbergerText, false, 0},
}};

} // namespace

PortraitKeirseyTab::PortraitKeirseyTab(QWidget *parent) : PortraitTextTab(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(clickableFrameFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    auto *layout = new QVBoxLayout(this);
    addSection(layout, {"fraPsy", &PortraitTexts::keirseyCaption, "txtTt", &PortraitTexts::keirseyText, true, 2});

    auto *middle = new QHBoxLayout;
    auto *dims = new QGridLayout;
    for (std::size_t i = 0; i < kPoles.size(); ++i) {
        QGroupBox *frame = addFrame(kPoles[i].frame, kPoles[i].caption);
        addBox(frame, kPoles[i].box, kPoles[i].text, kPoles[i].multiLine);
        dims->addWidget(frame, static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    middle->addLayout(dims, 2);

    auto *behaviour = new ClickableFrame(this);
    addFrame("FraOP", &PortraitTexts::behaviourCaption, behaviour);
    behaviour->setCursor(Qt::PointingHandCursor);
    behaviour->setFocusPolicy(Qt::StrongFocus);
    behaviour->onClick = [this] { pressBehaviourFrame(); };
    auto *heading = static_cast<QPlainTextEdit *>(addBox(behaviour, "txtSrPr", &PortraitTexts::behaviourHeading, true));
    QPalette pal = heading->palette();
    pal.setColor(QPalette::Text, portrait_look::kHeadingColour);
    heading->setPalette(pal);
    heading->setMaximumHeight(heading->fontMetrics().lineSpacing() * 2 + 8);
    auto *text = static_cast<QPlainTextEdit *>(addBox(behaviour, "txtChar", &PortraitTexts::behaviourText, true));
    // The boxes fill most of the frame, so a click on them turns the page as well.
    for (QPlainTextEdit *box : {heading, text}) {
        box->viewport()->setCursor(Qt::PointingHandCursor);
        box->viewport()->installEventFilter(this);
        box->setFocusPolicy(Qt::NoFocus);
    }
    m_behaviourHeading = heading;
    m_behaviourText = text;
    middle->addWidget(behaviour, 1);
    layout->addLayout(middle, 4);

    for (const PortraitSection &line : kLines)
        addSection(layout, line);
}

void PortraitKeirseyTab::showBehaviourPage(const PortraitTexts &texts)
{
    setPortraitBoxText(m_behaviourHeading, texts.behaviourHeading);
    setPortraitBoxText(m_behaviourText, texts.behaviourText);
}

void PortraitKeirseyTab::pressBehaviourFrame()
{
    if (behaviourFramePressed)
        behaviourFramePressed();
}

bool PortraitKeirseyTab::eventFilter(QObject *watched, QEvent *event)
{
    // A click in the boxes of the behaviour frame turns the page once: on the release of a press, not of the second
    // press of a double-click.
    const auto left = [event] { return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton; };
    if (event->type() == QEvent::MouseButtonPress && left())
        m_boxPressed = true;
    else if (event->type() == QEvent::MouseButtonRelease && left() && std::exchange(m_boxPressed, false))
        pressBehaviourFrame();
    return PortraitTextTab::eventFilter(watched, event);
}

#include "PortraitKeirseyTab.moc"
