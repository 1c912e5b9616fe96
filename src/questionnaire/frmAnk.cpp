// The questionnaire screen.
#include "frmAnk.h"

#include "base/mdlPsy.h"
#include "store/Session.h"
#include "testing/ClickLabel.h"
#include "ui/MessageBox.h"
#include "ui/Waiting.h"
#include "ui/WindowLayout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// One of these two captions becomes the window title in showItem, chosen by the kind of the item
// shown.
const QString kCaptionSingle = QStringLiteral("Анкетирование: Укажите один из вариантов ответа");
const QString kCaptionMultiple = QStringLiteral("Анкетирование: Укажите любые варианты ответов");

using layout::create;

constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kBlack = 0xff000000;

constexpr layout::Look kScreen{.font = {u"Arial", 12}, .window = 0xff80ffff, .windowText = kBlack};
// The question is centred and wraps, so a long question stays inside its label's width.
constexpr layout::Look kQuestion{.font = {u"Arial", 12, true, true},
                                 .window = kWhite,
                                 .windowText = 0xff0000ff,
                                 .align = Qt::AlignCenter,
                                 .flags = layout::WordWrap};
constexpr layout::Look kVariant{.font = {u"Arial", 11.25, true, true}, .window = kWhite, .windowText = kBlack};

// The question across the top; for each of the nine positions an option button and a check box in one place (the
// kind of item shows one of them) and the variant's text to their right; "Далее" at the bottom right.
constexpr layout::Control kControls[] = {
    {"lblTit", create<QLabel>, {}, 60, 120, 11475, 495, kQuestion},
    {"OptA_1", create<QRadioButton>, {}, 120, 840, 300, 300},
    {"ChkA_1", create<QCheckBox>, {}, 120, 840, 300, 300},
    {"lblA_1", create<ClickLabel>, {}, 480, 870, 11040, 420, kVariant},
    {"OptA_2", create<QRadioButton>, {}, 120, 1500, 300, 300},
    {"ChkA_2", create<QCheckBox>, {}, 120, 1500, 300, 300},
    {"lblA_2", create<ClickLabel>, {}, 480, 1545, 11040, 420, kVariant},
    {"OptA_3", create<QRadioButton>, {}, 120, 2280, 300, 300},
    {"ChkA_3", create<QCheckBox>, {}, 120, 2220, 300, 300},
    {"lblA_3", create<ClickLabel>, {}, 480, 2265, 11040, 420, kVariant},
    {"OptA_4", create<QRadioButton>, {}, 120, 2880, 300, 300},
    {"ChkA_4", create<QCheckBox>, {}, 120, 2880, 300, 300},
    {"lblA_4", create<ClickLabel>, {}, 480, 2940, 11040, 420, kVariant},
    {"OptA_5", create<QRadioButton>, {}, 120, 3570, 300, 300},
    {"ChkA_5", create<QCheckBox>, {}, 120, 3570, 300, 300},
    {"lblA_5", create<ClickLabel>, {}, 480, 3615, 11040, 420, kVariant},
    {"OptA_6", create<QRadioButton>, {}, 120, 4245, 300, 300},
    {"ChkA_6", create<QCheckBox>, {}, 120, 4245, 300, 300},
    {"lblA_6", create<ClickLabel>, {}, 480, 4305, 11040, 420, kVariant},
    {"OptA_7", create<QRadioButton>, {}, 120, 4935, 300, 300},
    {"ChkA_7", create<QCheckBox>, {}, 120, 4935, 300, 300},
    {"lblA_7", create<ClickLabel>, {}, 480, 4995, 11040, 420, kVariant},
    {"OptA_8", create<QRadioButton>, {}, 120, 5685, 300, 300},
    {"ChkA_8", create<QCheckBox>, {}, 120, 5685, 300, 300},
    {"lblA_8", create<ClickLabel>, {}, 480, 5760, 11040, 420, kVariant},
    {"OptA_9", create<QRadioButton>, {}, 120, 6375, 300, 300},
    {"ChkA_9", create<QCheckBox>, {}, 120, 6375, 225, 300},
    {"lblA_9", create<ClickLabel>, {}, 480, 6465, 11040, 420, kVariant},
    {"cmdNext", create<QPushButton>, u"Далее", 9600, 7260, 1935, 375, {.font = {u"Arial", 11.25, true, true}}},
};

} // namespace

// The screen starts with an empty title; showItem sets one of the two captions for each item.
frmAnk::frmAnk(const ScreenContext &ctx)
    : Screen("frmAnk", QString(), 11610, 7815, true), m_ctx(ctx), m_session(ctx.session)
{
    layout::setLook(this, kScreen);
    const layout::Controls c = layout::apply(this, kControls);
    m_lblTit = c.get<QLabel>("lblTit");
    // An exclusive group, each option button added with its position as id, lets only one option
    // be checked at a time.
    m_optGroup = new QButtonGroup(this);
    m_optGroup->setExclusive(true);
    // The selector arrays are used at indexes 1 to 9 only, like the item's positions; index 0
    // stays null.
    for (int p = 1; p <= ank::kPositions; ++p) {
        m_OptA[p] = c.get<QRadioButton>(QStringLiteral("OptA_%1").arg(p));
        m_optGroup->addButton(m_OptA[p], p);
        m_ChkA[p] = c.get<QCheckBox>(QStringLiteral("ChkA_%1").arg(p));
        m_lblA[p] = c.get<ClickLabel>(QStringLiteral("lblA_%1").arg(p));
        connect(m_lblA[p], &ClickLabel::clicked, this, [this, p] { lblA_Click(p); });
    }
    m_cmdNext = c.get<QPushButton>("cmdNext");
    connect(m_cmdNext, &QPushButton::clicked, this, &frmAnk::cmdNext_Click);
}

Screen::LoadResult frmAnk::load()
{
    centre();
    // The windows keep painting while the server is awaited, and the wait can be cancelled: the screen stays closed.
    m_session.drop();
    const auto conn = m_session.hold(waiting::connect(this, m_session.connector()), m_ctx.state);
    if (!conn) {
        m_ctx.boxes.error(this, conn.error().message);
        return LoadResult::Refused;
    }
    auto survey = waiting::run<ank::AnkSurvey>(this, QStringLiteral("Чтение анкеты…"), conn.value(),
                                               [&conn] { return ank::AnkSurvey::load(conn.value()); });
    if (!survey) {
        m_ctx.boxes.error(this, survey.error().message);
        return LoadResult::Refused;
    }
    // A table too short for one whole item has nothing to ask, as an empty one.
    if (survey->itemCount() == 0) {
        m_ctx.boxes.error(this, QStringLiteral("В базе данных нет записей в таблице Ank"));
        return LoadResult::Refused;
    }
    // A new AnkSurvey, made at every load, carries a new submission identifier, so each run of the
    // screen counts as a new respondent.
    m_survey = std::move(survey.value());
    // The first item is shown; m_ib is 0 only before a survey has been loaded.
    m_ib = 1;
    showItem();
    return LoadResult::Ready;
}

void frmAnk::showItem()
{
    // The item shown is kept in m_item, and answerItem and chooseVariant check offered positions
    // against it.
    m_item = m_survey->item(m_ib);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is off while
    // every selector is cleared and hidden, then turned back on.
    m_optGroup->setExclusive(false);
    for (int p = 1; p <= ank::kPositions; ++p) {
        m_OptA[p]->hide();
        m_ChkA[p]->hide();
        m_lblA[p]->hide();
        m_OptA[p]->setChecked(false);
        m_ChkA[p]->setChecked(false);
    }
    m_optGroup->setExclusive(true);

    m_lblTit->setText(m_item.question);
    const bool single = m_item.kind == ank::ItemKind::Single;
    setWindowTitle(single ? kCaptionSingle : kCaptionMultiple);
    // Only offered positions are shown; a position not offered stays hidden, along with any text
    // left in its label from an earlier item.
    for (int p = 1; p <= ank::kPositions; ++p) {
        const ank::Variant &v = m_item.positions[p];
        if (!v.offered)
            continue;
        QAbstractButton *selector = single ? static_cast<QAbstractButton *>(m_OptA[p]) : m_ChkA[p];
        selector->setAccessibleName(v.text);
        selector->show();
        m_lblA[p]->setText(v.text);
        m_lblA[p]->setBuddy(selector);
        m_lblA[p]->show();
    }
}

void frmAnk::cmdNext_Click()
{
    answerItem();
}

void frmAnk::answerItem()
{
    if (!m_survey || m_ib < 1)
        return;
    const bool single = m_item.kind == ank::ItemKind::Single;
    QList<int> chosen;
    for (int p = 1; p <= ank::kPositions; ++p) {
        // Only the selectors of the item's kind are read; those of the other kind were unchecked
        // in showItem.
        const bool on = single ? m_OptA[p]->isChecked() : m_ChkA[p]->isChecked();
        if (on && m_item.positions[p].offered)
            chosen << p;
    }
    // A single-choice item that offers variants needs one chosen; one that offers none goes on
    // with an empty answer, which answer() also accepts.
    if (single && chosen.isEmpty() && m_item.anyOffered()) {
        m_ctx.boxes.error(this, QStringLiteral("Укажите один из вариантов ответов!"),
                          QStringLiteral("Требуется ответ"));
        return;
    }
    // If more than one option is still checked, only the last, the highest position, is kept:
    // chosen {2, 5} becomes {5}, so answer() takes it.
    if (single && chosen.size() > 1)
        chosen = {chosen.last()};
    // An answer the survey refuses leaves the screen on the same item with no message.
    if (!m_survey->answer(m_ib, chosen))
        return;

    // If saving after the last item fails, m_ib stays there, so the next Далее answers it again
    // and calls finish again.
    if (m_ib != m_survey->itemCount()) {
        ++m_ib;
        showItem();
        return;
    }
    finish();
}

void frmAnk::finish()
{
    // The database is opened anew for writing, so that a retry after a failure starts afresh. The window keeps
    // painting while the server is awaited, and the wait can be cancelled.
    m_session.drop();
    const auto conn = m_session.hold(waiting::connect(this, m_session.connector()), m_ctx.state);
    // A connection failure becomes a failed save result, reported by the same message below; the
    // second callback, passed to the wait, aborts the connection.
    store::Result<void> saved =
        conn ? waiting::run<void>(
                   this, QStringLiteral("Запись ответов анкеты в базу данных…"),
                   [this, &conn] { return m_survey->save(conn.value()); }, [&conn] { conn.value()->abort(); })
             : store::Result<void>(conn.error());
    if (!saved) {
        // Nothing was written; the answers stay, and "Далее" on this item tries again.
        m_ctx.boxes.error(this, saved.error().message + QStringLiteral("\n\nОтветы анкеты не записаны. "
                                                                       "Нажмите «Далее», чтобы повторить попытку."));
        emit saveFailed();
        return;
    }
    // Reached also when save finds the submission already stored and adds nothing.
    emit finished();
}

void frmAnk::leave()
{
    // Closed from outside, the screen emits the same signal as a finished survey, without calling
    // save.
    emit finished();
}

void frmAnk::lblA_Click(int index)
{
    chooseVariant(index);
}

void frmAnk::chooseVariant(int index)
{
    // Indexes outside 1..9 and positions not offered on the item shown are ignored.
    if (index < 1 || index > ank::kPositions || !m_item.positions[index].offered)
        return;
    // click() acts as a user click: an option button becomes checked and the group unchecks the
    // others, a check box toggles.
    if (m_item.kind == ank::ItemKind::Single)
        m_OptA[index]->click();
    else
        m_ChkA[index]->click();
}

void frmAnk::keyPressEvent(QKeyEvent *event)
{
    // Enter answers with the default button, whichever control has the focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter clicks Далее through the button, so it runs cmdNext_Click exactly as a mouse click
        // does.
        m_cmdNext->click();
        return;
    }
    Screen::keyPressEvent(event);
}
