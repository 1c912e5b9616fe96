// The test screen.
#include "frmPsy.h"

#include "base/mdlPsy.h"
#include "journal/KeptRunsNotice.h"
#include "store/Session.h"
#include "store/Subjects.h"
#include "testing/ClickLabel.h"
#include "testing/ResultSave.h"
#include "ui/MessageBox.h"
#include "ui/Waiting.h"
#include "ui/WindowLayout.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

#include <utility>

namespace {

constexpr int kLabels = 7;

// A progress bar repaints itself at once when its value changes, and with it the part of the screen behind it: a
// second full paint inside every answer. The new value is painted with the rest of the screen once the handler ends.
void showAnswered(QProgressBar *bar, int answered)
{
    bar->setUpdatesEnabled(false);
    bar->setValue(answered);
    bar->setUpdatesEnabled(true);
    bar->update();
}

using layout::create;

constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kDarkBlue = 0xff000080;

// Text boxes that only show: the question, and the test with the question number.
constexpr layout::Look kQuestion{.base = kWhite,
                                 .text = kDarkBlue,
                                 .flags = layout::ReadOnly | layout::NoFrame | layout::NoFocus,
                                 .accessibleName = u"Вопрос"};
constexpr layout::Look kCounter{.base = 0xffc0ffc0,
                                .flags = layout::ReadOnly | layout::NoFrame | layout::NoFocus,
                                .accessibleName = u"Тест и номер вопроса"};
// The seven answer labels, all alike.
constexpr layout::Look kAnswer{.window = kWhite, .windowText = kDarkBlue, .flags = layout::WordWrap | layout::NoFocus};

// The question, the seven answer labels of equal size stacked below it, the test and question number, and a row with
// the progress and the way out. Everything but the progress spans the width less 240 twips on either side.
constexpr layout::Control kControls[] = {
    {"txtSent", create<QTextEdit>, {}, 240, 240, -240, 3000, kQuestion},
    {"lblotv_1", create<ClickLabel>, {}, 240, 3400, -240, 420, kAnswer},
    {"lblotv_2", create<ClickLabel>, {}, 240, 3880, -240, 420, kAnswer},
    {"lblotv_3", create<ClickLabel>, {}, 240, 4360, -240, 420, kAnswer},
    {"lblotv_4", create<ClickLabel>, {}, 240, 4840, -240, 420, kAnswer},
    {"lblotv_5", create<ClickLabel>, {}, 240, 5320, -240, 420, kAnswer},
    {"lblotv_6", create<ClickLabel>, {}, 240, 5800, -240, 420, kAnswer},
    {"lblotv_7", create<ClickLabel>, {}, 240, 6280, -240, 420, kAnswer},
    {"txtTName", create<QLineEdit>, {}, 240, 6880, -240, 375, kCounter},
    {"prgAnswered", create<QProgressBar>, {}, 240, -650, -2100, 350, {.accessibleName = u"Отвечено вопросов"}},
    // Reached by Tab only, so that no single key press leaves a test in progress.
    {"cmdExit", create<QPushButton>, u"Выход", -1700, -700, 1500, 450, {.flags = layout::TabFocus}},
};

} // namespace

frmPsy::frmPsy(const ScreenContext &ctx)
    : Screen("frmPsy", QStringLiteral("Отвечайте на вопросы, не задумываясь надолго (ответ должен быть интуитивным)"),
             13995, 8850, true),
      m_ctx(ctx), m_session(ctx.session)
{
    const layout::Controls c = layout::apply(this, kControls);
    m_txtSent = c.get<QTextEdit>("txtSent");
    m_txtTName = c.get<QLineEdit>("txtTName");
    m_prgAnswered = c.get<QProgressBar>("prgAnswered");
    m_prgAnswered->setFormat(QStringLiteral("%v/%m"));
    m_cmdExit = c.get<QPushButton>("cmdExit");
    connect(m_cmdExit, &QPushButton::clicked, this, &frmPsy::cmdExit_Click);
    for (int k = 1; k <= kLabels; ++k) {
        auto *l = c.get<ClickLabel>(QStringLiteral("lblotv_%1").arg(k));
        l->setAccessibleDescription(QStringLiteral("Вариант ответа %1").arg(k));
        connect(l, &ClickLabel::clicked, this, [this, k] { lblotv_Click(k); });
        m_lblotv[static_cast<size_t>(k)] = l;
    }

    // The screen itself holds the focus, where the digit keys answer.
    setFocusPolicy(Qt::StrongFocus);
}

Screen::LoadResult frmPsy::load()
{
    centre();
    m_cmdExit->setEnabled(true);
    m_cmdExit->setVisible(true);
    MdlPsy &state = m_ctx.state;
    m_run = TestRun::fromState(state);
    m_prgAnswered->setRange(0, std::max(m_run->kolVopr(), 0));
    m_prgAnswered->setValue(0);

    // The windows keep painting while the server is awaited, and the wait can be cancelled: the run does not start.
    m_session.drop();
    const auto conn = m_session.hold(waiting::connect(this, m_session.connector()), state);
    auto loaded = conn ? waiting::run<void>(this, QStringLiteral("Чтение вопросов теста…"), conn.value(),
                                            [this, &conn] { return m_run->load(conn.value()); })
                       : store::Result<void>(conn.error());
    if (!loaded) {
        // The run does not go ahead: memory takes back the values a confirmed repeat set to 0.
        m_run->restoreValues(state, conn ? conn.value() : store::ConnectionPtr());
        m_run.reset();
        for (int k = 1; k <= kLabels; ++k)
            m_lblotv[static_cast<size_t>(k)]->hide();
        m_txtTName->setText(state.NamTst);
        m_ctx.boxes.error(this, loaded.error().message);
        return LoadResult::Ready;
    }
    m_conn = conn.value();
    showQuestion(m_run->curVopr());
    setFocus();
    return LoadResult::Ready;
}

void frmPsy::showQuestion(int n)
{
    m_txtTName->setText(m_run->counterLine());
    m_txtSent->setPlainText(m_run->question(n));
    const int shown = m_run->shownLabels();
    for (int k = 1; k <= shown; ++k)
        m_lblotv[static_cast<size_t>(k)]->setText(m_run->variant(k, n));
    for (int k = shown + 1; k <= kLabels; ++k) {
        m_lblotv[static_cast<size_t>(k)]->clear();
        m_lblotv[static_cast<size_t>(k)]->hide();
    }
    showAnswered(m_prgAnswered, m_run->answered());
}

void frmPsy::lblotv_Click(int index)
{
    giveAnswer(index);
}

void frmPsy::giveAnswer(int index)
{
    if (!m_run)
        return;
    switch (m_run->answer(index)) {
    case TestRun::Step::Next:
        showQuestion(m_run->curVopr());
        break;
    case TestRun::Step::Completed:
        complete();
        break;
    case TestRun::Step::Ignored:
        break;
    }
}

void frmPsy::complete()
{
    m_txtSent->clear();
    for (int k = 1; k <= kLabels; ++k)
        m_lblotv[static_cast<size_t>(k)]->clear();
    m_run->score();
    m_txtSent->setPlainText(m_run->resultText());
    for (int k = 1; k <= kLabels; ++k)
        m_lblotv[static_cast<size_t>(k)]->hide();
    showAnswered(m_prgAnswered, m_run->answered());
    // The subject's scores in memory follow the result even if it cannot be stored, so the portrait shows it.
    m_run->applyTo(m_ctx.state);
    saveResult();
}

void frmPsy::saveResult()
{
    // The window keeps painting while the server is awaited, and each wait can be cancelled: the run is in the
    // journal meanwhile.
    ResultSaveSteps steps;
    steps.connect = [this] {
        return waiting::run<store::ConnectionPtr>(
            this, QStringLiteral("Подключение к базе данных…"),
            [this]() -> store::Result<store::ConnectionPtr> { return m_session.connect(); });
    };
    steps.wait = [this](const store::ConnectionPtr &conn, const std::function<store::Result<void>()> &save) {
        return waiting::run<void>(this, QStringLiteral("Сохранение результата теста в базе данных…"), save, [&conn] {
            if (conn)
                conn->abort();
        });
    };
    steps.keepFailed = [this](const store::Error &failure) { m_ctx.boxes.error(this, failure.message); };
    steps.keptRunsStored = [this](const journal::StoreReport &others, const QString &own) {
        tellKeptRuns(m_ctx.boxes, this, m_ctx.journal, others, own);
    };
    steps.tryAgain = [this](const store::Error &failure) {
        m_ctx.boxes.error(this, failure.message);
        return m_ctx.boxes.askOkCancel(this,
                                       QStringLiteral("Результат теста не сохранён. Повторить сохранение результата?"));
    };
    switch (saveFinishedRun(*m_run, std::exchange(m_conn, {}), m_ctx.journal, m_ctx.state, steps)) {
    case ResultSaveEnd::Stored:
        break;
    case ResultSaveEnd::KeptOnThisComputer:
        m_ctx.boxes.show(this,
                         QStringLiteral("Результат теста сохранён на этом компьютере и будет записан в базу данных "
                                        "при следующем подключении к ней."),
                         QMessageBox::Information, QMessageBox::Ok);
        break;
    case ResultSaveEnd::Lost:
        m_ctx.boxes.error(this, QStringLiteral("Результат теста не сохранён ни в базе данных, ни на этом "
                                               "компьютере: после выхода из программы он будет потерян."));
        break;
    }
}

void frmPsy::keyPressEvent(QKeyEvent *event)
{
    // A held key answers once, however long it is held.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    const int key = event->key();
    if (key >= Qt::Key_1 && key <= Qt::Key_7 &&
        (event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) == Qt::NoModifier) {
        const int k = key - Qt::Key_0;
        if (m_lblotv[static_cast<size_t>(k)]->isVisible())
            lblotv_Click(k);
        event->accept();
        return;
    }
    Screen::keyPressEvent(event);
}

void frmPsy::cmdExit_Click()
{
    leaveIfConfirmed();
}

void frmPsy::leaveIfConfirmed()
{
    if (!mayLeave())
        return;
    leaveRun();
}

bool frmPsy::mayLeave()
{
    // Leaving throws the answers away: with one given at least, the user says so first, "Нет" unless they do.
    if (!inProgress() || m_run->answered() < 1)
        return true;
    return m_ctx.boxes.choose(this, QStringLiteral("Прервать тест? Ответы не будут сохранены."), QMessageBox::Question,
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void frmPsy::leaveRun()
{
    // A run left unfinished stores nothing: memory takes back the values a confirmed repeat set to 0, and the
    // portrait keeps showing the result that stands.
    if (m_run)
        m_run->leave(m_ctx.state, m_conn);
    emit back();
}

void frmPsy::leave()
{
    leaveRun();
}
