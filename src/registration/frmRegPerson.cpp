// The registration screen.
#include "frmRegPerson.h"

#include "base/mdlPsy.h"
#include "registration/SubjectRecord.h"
#include "store/Session.h"
#include "ui/MessageBox.h"
#include "ui/Waiting.h"
#include "ui/WindowLayout.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace {

using layout::create;

QWidget *editableCombo(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setEditable(true);
    // Typed text stays typed text: it is never added to the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    // The width is fixed by the layout; never measure every item (the subject list can be long).
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

// Captions in white, each to the left of its entry field.
constexpr layout::Look kCaption{.windowText = 0xffffffff};

constexpr layout::Look caption(const char *field)
{
    layout::Look look = kCaption;
    look.buddy = field;
    return look;
}

// The entry fields and their captions on rows 520 twips apart; the stored subjects to the right under cmdFind.
constexpr layout::Control kControls[] = {
    {"cmdAdd", create<QPushButton>, u"Добавить в список", 240, 240, 3000, 450},
    {"cmdFind", create<QPushButton>, u"Найти в списке", 6600, 240, 3000, 450},
    {"txtFamil", create<QLineEdit>, {}, 2000, 960, 4200, 375},
    {"txtImya", create<QLineEdit>, {}, 2000, 1480, 4200, 375},
    {"txtOtchest", create<QLineEdit>, {}, 2000, 2000, 4200, 375},
    {"Combo1", editableCombo, {}, 2000, 2520, 4200, 375},
    {"Combo2", editableCombo, {}, 2000, 3040, 4200, 375},
    {"Combo3", editableCombo, {}, 2000, 3560, 4200, 375},
    {"Combo4", editableCombo, {}, 2000, 4080, 4200, 375},
    {"lbltxtFamil", create<QLabel>, u"Фамилия:", 240, 960, 1700, 375, caption("txtFamil")},
    {"lbltxtImya", create<QLabel>, u"Имя:", 240, 1480, 1700, 375, caption("txtImya")},
    {"lbltxtOtchest", create<QLabel>, u"Отчество:", 240, 2000, 1700, 375, caption("txtOtchest")},
    {"lblCombo1", create<QLabel>, u"Пол:", 240, 2520, 1700, 375, caption("Combo1")},
    {"lblCombo2", create<QLabel>, u"Статус:", 240, 3040, 1700, 375, caption("Combo2")},
    {"lblCombo3", create<QLabel>, u"Возр. группа:", 240, 3560, 1700, 375, caption("Combo3")},
    {"lblCombo4", create<QLabel>, u"Вид обр-ния:", 240, 4080, 1700, 375, caption("Combo4")},
    {"Cbo4", editableCombo, {}, 6600, 960, 4800, 375, {.accessibleName = u"Список испытуемых"}},
    {"cmdBack", create<QPushButton>, u"Назад", 6200, -700, 1500, 450},
    {"cmdNext", create<QPushButton>, u"Дальше", 7900, -700, 1500, 450, {.flags = layout::Default}},
    {"cmdExit", create<QPushButton>, u"Выход", 9600, -700, 1500, 450},
};

void fillList(QComboBox *c, const QStringList &items, int selectedPosition)
{
    c->clear();
    c->addItems(items);
    c->setCurrentIndex(selectedPosition - 1);
}

} // namespace

frmRegPerson::frmRegPerson(const ScreenContext &ctx)
    : Screen("frmRegPerson", QStringLiteral("Укажите свои данные"), 11685, 6795, true), m_ctx(ctx),
      m_session(ctx.session)
{
    layout::setLook(this, {.window = 0xff00c0c0});
    const layout::Controls c = layout::apply(this, kControls);
    m_cmdAdd = c.get<QPushButton>("cmdAdd");
    m_cmdFind = c.get<QPushButton>("cmdFind");
    m_txtFamil = c.get<QLineEdit>("txtFamil");
    m_txtImya = c.get<QLineEdit>("txtImya");
    m_txtOtchest = c.get<QLineEdit>("txtOtchest");
    m_Combo1 = c.get<QComboBox>("Combo1");
    m_Combo2 = c.get<QComboBox>("Combo2");
    m_Combo3 = c.get<QComboBox>("Combo3");
    m_Combo4 = c.get<QComboBox>("Combo4");
    m_Cbo4 = c.get<QComboBox>("Cbo4");
    m_cmdBack = c.get<QPushButton>("cmdBack");
    m_cmdNext = c.get<QPushButton>("cmdNext");
    m_cmdExit = c.get<QPushButton>("cmdExit");
    layout::setTabOrder(c, {"cmdAdd", "cmdFind", "txtFamil", "txtImya", "txtOtchest", "Combo1", "Combo2", "Combo3",
                            "Combo4", "Cbo4", "cmdNext", "cmdBack", "cmdExit"});

    // The lines in one text: the subject list can hold a hundred thousand lines, and an item object, or even a
    // string, per line would cost several times the memory of its text.
    m_Cbo4->setModel(new registration::SubjectListModel(m_Cbo4));
    // Lines of one height: the popup of a long list opens without measuring every line.
    if (auto *lines = qobject_cast<QListView *>(m_Cbo4->view()))
        lines->setUniformItemSizes(true);

    connect(m_cmdAdd, &QPushButton::clicked, this, &frmRegPerson::cmdAdd_Click);
    connect(m_cmdFind, &QPushButton::clicked, this, &frmRegPerson::cmdFind_Click);
    connect(m_cmdBack, &QPushButton::clicked, this, &frmRegPerson::cmdBack_Click);
    connect(m_cmdNext, &QPushButton::clicked, this, &frmRegPerson::cmdNext_Click);
    connect(m_cmdExit, &QPushButton::clicked, this, &frmRegPerson::cmdExit_Click);
    // Enter in a field means "Дальше", as the default button of the screen.
    for (QLineEdit *e : {m_txtFamil, m_txtImya, m_txtOtchest, m_Cbo4->lineEdit()})
        connect(e, &QLineEdit::returnPressed, this, &frmRegPerson::cmdNext_Click);
}

Screen::LoadResult frmRegPerson::load()
{
    centre();
    for (QLineEdit *e : {m_txtFamil, m_txtImya, m_txtOtchest}) {
        e->clear();
        e->setEnabled(false);
    }
    for (QComboBox *c : {m_Combo1, m_Combo2, m_Combo3, m_Combo4, m_Cbo4}) {
        c->clearEditText();
        c->setEnabled(false);
    }
    return LoadResult::Ready;
}

void frmRegPerson::cmdAdd_Click()
{
    startNewSubject();
}

void frmRegPerson::startNewSubject()
{
    m_ctx.state.RegMode = 0;
    fillList(m_Combo1, registration::sexItems(), registration::kDefaultSex);
    fillList(m_Combo2, registration::statusItems(), registration::kDefaultStatus);
    fillList(m_Combo3, registration::ageGroupItems(), registration::kDefaultAgeGroup);
    fillList(m_Combo4, registration::educationItems(), registration::kDefaultEducation);
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_txtFamil, m_txtImya, m_txtOtchest, m_Combo1, m_Combo2, m_Combo3, m_Combo4})
        w->setEnabled(true);
    m_Cbo4->setEnabled(false);
    m_txtFamil->setFocus();
}

void frmRegPerson::cmdFind_Click()
{
    listStoredSubjects();
}

void frmRegPerson::listStoredSubjects()
{
    m_ctx.state.RegMode = 1;
    m_Cbo4->setEnabled(true);
    m_Cbo4->clear();
    // The window keeps painting while the server is awaited, and the wait can be cancelled; nothing is written.
    m_session.drop();
    const auto conn = m_session.hold(waiting::connect(this, m_session.connector()), m_ctx.state);
    auto lines = conn ? waiting::run<registration::SubjectLines>(
                            this, QStringLiteral("Чтение списка испытуемых…"), conn.value(),
                            [&conn] { return registration::storedSubjectLines(conn.value()); })
                      : store::Result<registration::SubjectLines>(conn.error());
    if (!lines) {
        m_ctx.boxes.error(this, lines.error().message);
        return;
    }
    // The whole sorted list handed over at once: a long list fills without a step per line.
    static_cast<registration::SubjectListModel *>(m_Cbo4->model())->setLines(std::move(lines.value()));
    if (m_Cbo4->count() > 0)
        m_Cbo4->setCurrentIndex(0);
    m_Cbo4->setFocus();
}

void frmRegPerson::cmdBack_Click()
{
    emit back();
}

void frmRegPerson::leave()
{
    cmdBack_Click();
}

void frmRegPerson::cmdNext_Click()
{
    makeSubjectCurrent();
}

void frmRegPerson::makeSubjectCurrent()
{
    MdlPsy &state = m_ctx.state;
    const bool adding = state.RegMode == 0;
    const registration::SubjectEntry entry{m_txtFamil->text(),      m_txtImya->text(),       m_txtOtchest->text(),
                                           m_Combo1->currentText(), m_Combo2->currentText(), m_Combo3->currentText(),
                                           m_Combo4->currentText()};
    const QString line = m_Cbo4->currentText();
    if (const QString refused = adding ? registration::checkNames(entry) : registration::checkChoice(line);
        !refused.isEmpty()) {
        m_ctx.boxes.error(this, refused);
        return;
    }
    // The window keeps painting while the server is awaited, and the wait can be cancelled. A new subject carries
    // its submission identifier into every try, so a try whose end was not awaited is never stored twice.
    const QString cancelled =
        waiting::kCancelled + (adding ? QStringLiteral("\n\nНажмите «Дальше», чтобы повторить: испытуемый будет "
                                                       "записан один раз.")
                                      : QStringLiteral("\n\nНажмите «Дальше», чтобы повторить."));
    m_session.drop();
    const auto conn = m_session.hold(waiting::connect(this, m_session.connector(), cancelled), state);
    const QDate today = QDate::currentDate();
    const std::function<store::Result<void>()> work = [&] {
        return adding ? registration::registerNewSubject(conn.value(), state, entry, today, m_pending)
                      : registration::chooseStoredSubject(conn.value(), state, line);
    };
    const auto done = conn ? waiting::run<void>(this,
                                                adding ? QStringLiteral("Запись испытуемого в базу данных…")
                                                       : QStringLiteral("Чтение данных испытуемого…"),
                                                conn.value(), work, cancelled)
                           : store::Result<void>(conn.error());
    if (!done) {
        m_ctx.boxes.error(this, done.error().message);
        return;
    }
    emit finished();
}

void frmRegPerson::cmdExit_Click()
{
    emit exitRequested();
}
