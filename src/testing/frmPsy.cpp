// The test screen.
#include "frmPsy.h"

#include "shell/MessageBox.h"
#include "shell/Startup.h"
#include "shell/mdlPsy.h"
#include "store/Session.h"
#include "store/Subjects.h"
#include "testing/ClickLabel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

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
const QColor kDarkBlue(0, 0, 128);

int tx(int twips)
{
    return Screens::twipsToPixelsX(twips);
}

int ty(int twips)
{
    return Screens::twipsToPixelsY(twips);
}

} // namespace

frmPsy::frmPsy(store::Session &session)
    : Screen("frmPsy", QStringLiteral("Отвечайте на вопросы, не задумываясь надолго (ответ должен быть интуитивным)"),
             13995, 8850, true),
      m_session(session)
{
    const int left = tx(240);
    const int innerWidth = width() - 2 * left;

    m_txtSent = new QTextEdit(this);
    m_txtSent->setObjectName(QStringLiteral("txtSent"));
    m_txtSent->setReadOnly(true);
    m_txtSent->setFrameStyle(QFrame::NoFrame);
    m_txtSent->setFocusPolicy(Qt::NoFocus);
    m_txtSent->setAccessibleName(QStringLiteral("Вопрос"));
    {
        QPalette p = m_txtSent->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, kDarkBlue);
        m_txtSent->setPalette(p);
    }
    m_txtSent->setGeometry(left, ty(240), innerWidth, ty(3000));

    // Seven answer labels of equal size, stacked below the question.
    constexpr int kLabelTop = 3400, kLabelH = 420, kLabelStep = 480;
    for (int k = 1; k <= kLabels; ++k) {
        auto *l = new ClickLabel(QString(), this);
        l->setObjectName(QStringLiteral("lblotv_%1").arg(k));
        l->setAutoFillBackground(true);
        l->setWordWrap(true);
        l->setFocusPolicy(Qt::NoFocus);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, Qt::white);
        p.setColor(QPalette::WindowText, kDarkBlue);
        l->setPalette(p);
        l->setGeometry(left, ty(kLabelTop + (k - 1) * kLabelStep), innerWidth, ty(kLabelH));
        l->setAccessibleDescription(QStringLiteral("Вариант ответа %1").arg(k));
        connect(l, &ClickLabel::clicked, this, [this, k] { lblotv_Click(k); });
        m_lblotv[static_cast<size_t>(k)] = l;
    }

    const int lowerTop = kLabelTop + kLabels * kLabelStep + 120;
    m_txtTName = new QLineEdit(this);
    m_txtTName->setObjectName(QStringLiteral("txtTName"));
    m_txtTName->setReadOnly(true);
    m_txtTName->setFrame(false);
    m_txtTName->setFocusPolicy(Qt::NoFocus);
    m_txtTName->setAccessibleName(QStringLiteral("Тест и номер вопроса"));
    {
        QPalette p = m_txtTName->palette();
        p.setColor(QPalette::Base, QColor(192, 255, 192));
        m_txtTName->setPalette(p);
    }
    m_txtTName->setGeometry(left, ty(lowerTop), innerWidth, ty(375));

    m_prgAnswered = new QProgressBar(this);
    m_prgAnswered->setObjectName(QStringLiteral("prgAnswered"));
    m_prgAnswered->setAccessibleName(QStringLiteral("Отвечено вопросов"));
    m_prgAnswered->setFormat(QStringLiteral("%v/%m"));
    m_prgAnswered->setGeometry(left, height() - ty(650), width() - left - tx(2100), ty(350));

    m_cmdExit = new QPushButton(QStringLiteral("Выход"), this);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    // Reached by Tab only, so that no single key press leaves a test in progress.
    m_cmdExit->setFocusPolicy(Qt::TabFocus);
    m_cmdExit->setGeometry(width() - tx(1700), height() - ty(700), tx(1500), ty(450));
    connect(m_cmdExit, &QPushButton::clicked, this, &frmPsy::cmdExit_Click);

    // The screen itself holds the focus, where the digit keys answer.
    setFocusPolicy(Qt::StrongFocus);
}

Screen::LoadResult frmPsy::load()
{
    centre();
    m_cmdExit->setEnabled(true);
    m_cmdExit->setVisible(true);
    MdlPsy &state = mdlPsy();
    m_run = TestRun::fromState(state);
    m_prgAnswered->setRange(0, std::max(m_run->kolVopr(), 0));
    m_prgAnswered->setValue(0);

    auto conn = m_session.open(state);
    auto loaded = conn ? m_run->load(conn.value()) : store::Result<void>(conn.error());
    if (!loaded) {
        // The run does not go ahead: memory takes back the values a confirmed repeat set to 0.
        m_run->restoreValues(state, conn ? conn.value() : store::ConnectionPtr());
        m_run.reset();
        for (int k = 1; k <= kLabels; ++k)
            m_lblotv[static_cast<size_t>(k)]->hide();
        m_txtTName->setText(state.NamTst);
        Msg::error(this, loaded.error().message);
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
    m_run->applyTo(mdlPsy());
    saveResult();
}

void frmPsy::saveResult()
{
    journal::ProgramJournal &kept = journal::programJournal();
    MdlPsy &state = mdlPsy();
    for (;;) {
        // Kept on this computer first; when that fails the user is told, and the database is still tried.
        auto written = m_run->keep(kept.journal, m_conn);
        if (!written)
            Msg::error(this, written.error().message);
        const QString own = m_run->journalFile(); // cleared once the run is stored
        journal::StoreReport others;
        auto done = m_run->save(m_conn, &kept.journal, &others);
        if (!written)
            others.journalFailure.reset(); // told just now
        if (others.count(journal::Outcome::Kind::Stored, own) > 0) {
            // Earlier runs were stored before this one; this run's result is the later and stays in memory.
            journal::applyStored(others, state);
            m_run->applyTo(state);
        }
        tellKeptRuns(this, others, own);
        if (done)
            break;
        Msg::error(this, done.error().message);
        if (!Msg::askOkCancel(this, QStringLiteral("Результат теста не сохранён. Повторить сохранение результата?"))) {
            if (m_run->kept())
                Msg::show(this,
                          QStringLiteral("Результат теста сохранён на этом компьютере и будет записан в базу данных "
                                         "при следующем подключении к ней."),
                          QMessageBox::Information, QMessageBox::Ok);
            else
                Msg::error(this, QStringLiteral("Результат теста не сохранён ни в базе данных, ни на этом "
                                                "компьютере: после выхода из программы он будет потерян."));
            break;
        }
    }
    m_conn.reset();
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
    // A run left unfinished stores nothing: memory takes back the values a confirmed repeat set to 0, and the
    // portrait keeps showing the result that stands.
    if (m_run)
        m_run->leave(mdlPsy(), m_conn);
    emit back();
}

void frmPsy::leave()
{
    cmdExit_Click();
}
