// The instruction screen.
#include "frmInstr.h"

#include "base/mdlPsy.h"
#include "store/Catalogue.h"
#include "store/Session.h"
#include "testing/TestRun.h"
#include "ui/MessageBox.h"
#include "ui/Waiting.h"
#include "ui/WindowLayout.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {

using layout::create;

// The test's name as on the test screen, and the instruction in the colours of its question; the instruction takes
// the focus, so a screen reader reads it first and the keys scroll a long one.
constexpr layout::Look kName{
    .base = 0xffc0ffc0, .flags = layout::ReadOnly | layout::NoFrame | layout::NoFocus, .accessibleName = u"Тест"};
constexpr layout::Look kText{
    .base = 0xffffffff, .text = 0xff000080, .flags = layout::ReadOnly, .accessibleName = u"Инструкция"};

// The name above the instruction, and below it a row with the way back and the start.
constexpr layout::Control kControls[] = {
    {"txtTName", create<QLineEdit>, {}, 240, 240, -240, 375, kName},
    {"txtInstr", create<QTextEdit>, {}, 240, 735, -240, -1080, kText},
    {"cmdBack", create<QPushButton>, u"Назад", -3440, -700, 1500, 450},
    {"cmdStart", create<QPushButton>, u"Начать", -1740, -700, 1500, 450},
};

} // namespace

frmInstr::frmInstr(const ScreenContext &ctx)
    : Screen("frmInstr", QStringLiteral("Прочитайте инструкцию"), 11685, 6510, true), m_ctx(ctx), m_session(ctx.session)
{
    const layout::Controls c = layout::apply(this, kControls);
    m_txtTName = c.get<QLineEdit>("txtTName");
    m_txtInstr = c.get<QTextEdit>("txtInstr");
    m_cmdBack = c.get<QPushButton>("cmdBack");
    m_cmdStart = c.get<QPushButton>("cmdStart");
    // Read line by line with the keys, as a screen reader and a keyboard user walk it; never edited.
    m_txtInstr->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_txtInstr->setTabChangesFocus(true);
    layout::setTabOrder(c, {"txtInstr", "cmdStart", "cmdBack"});
    m_cmdStart->setAccessibleDescription(QStringLiteral("Перейти к первому вопросу теста"));
    m_cmdBack->setAccessibleDescription(QStringLiteral("Вернуться к выбору теста"));
    connect(m_cmdStart, &QPushButton::clicked, this, &frmInstr::cmdStart_Click);
    connect(m_cmdBack, &QPushButton::clicked, this, &frmInstr::cmdBack_Click);
}

Screen::LoadResult frmInstr::load()
{
    centre();
    MdlPsy &state = m_ctx.state;
    m_txtTName->setText(state.NamTst);
    const int test = state.NumTst;
    // The windows keep painting while the server is awaited, and the wait can be cancelled: the test does not start.
    m_session.drop();
    const auto conn = m_session.hold(waiting::connect(this, m_session.connector()), state);
    auto text = conn ? waiting::run<QString>(this, QStringLiteral("Чтение инструкции к тесту…"), conn.value(),
                                             [&conn, test] { return store::instructionOf(conn.value(), test); })
                     : store::Result<QString>(conn.error());
    if (!text) {
        m_ctx.boxes.error(this, text.error().message);
        withdraw();
        return LoadResult::Refused;
    }
    if (text.value().trimmed().isEmpty())
        return LoadResult::Skipped;
    m_txtInstr->setPlainText(text.value());
    m_txtInstr->moveCursor(QTextCursor::Start);
    m_txtInstr->setFocus();
    return LoadResult::Ready;
}

void frmInstr::withdraw()
{
    TestRun::fromState(m_ctx.state).restoreValues(m_ctx.state, m_session.conn());
}

void frmInstr::cmdStart_Click()
{
    emit started();
}

void frmInstr::cmdBack_Click()
{
    withdraw();
    emit back();
}

void frmInstr::leave()
{
    cmdBack_Click();
}

void frmInstr::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool start = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!start && key != Qt::Key_Escape) {
        Screen::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat())
        return;
    if (start)
        cmdStart_Click();
    else
        cmdBack_Click();
}
