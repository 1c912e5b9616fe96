// The registration screen.
#include "frmRegPerson.h"

#include "registration/SubjectRecord.h"
#include "shell/MessageBox.h"
#include "shell/mdlPsy.h"
#include "store/Session.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>

namespace {

int tx(int twips)
{
    return Screens::twipsToPixelsX(twips);
}

int ty(int twips)
{
    return Screens::twipsToPixelsY(twips);
}

QComboBox *editableCombo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    // Typed text stays typed text: it is never added to the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    // The width is fixed by the layout; never measure every item (the subject list can be long).
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

void fillList(QComboBox *c, const QStringList &items, int selectedPosition)
{
    c->clear();
    c->addItems(items);
    c->setCurrentIndex(selectedPosition - 1);
}

} // namespace

frmRegPerson::frmRegPerson(store::Session &session)
    : Screen("frmRegPerson", QStringLiteral("Укажите свои данные"), 11685, 6795, true), m_session(session)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 192, 192));
    setPalette(pal);
    setAutoFillBackground(true);

    auto button = [this](const char *name, const QString &text, int x, int y, int w) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(tx(x), y, tx(w), ty(450));
        return b;
    };
    m_cmdAdd = button("cmdAdd", QStringLiteral("Добавить в список"), 240, ty(240), 3000);
    m_cmdFind = button("cmdFind", QStringLiteral("Найти в списке"), 6600, ty(240), 3000);

    // Entry fields, each with its caption (in white) to the left.
    constexpr int kCaptionX = 240, kCaptionW = 1700, kFieldX = 2000, kFieldW = 4200, kRowH = 375, kStep = 520;
    int row = 0;
    auto caption = [&](const QString &text, QWidget *field) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QStringLiteral("lbl") + field->objectName());
        QPalette lp = l->palette();
        lp.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(lp);
        l->setBuddy(field);
        const int y = 960 + row * kStep;
        l->setGeometry(tx(kCaptionX), ty(y), tx(kCaptionW), ty(kRowH));
        field->setGeometry(tx(kFieldX), ty(y), tx(kFieldW), ty(kRowH));
        ++row;
    };
    auto lineEdit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    m_txtFamil = lineEdit("txtFamil");
    m_txtImya = lineEdit("txtImya");
    m_txtOtchest = lineEdit("txtOtchest");
    m_Combo1 = editableCombo(this, "Combo1");
    m_Combo2 = editableCombo(this, "Combo2");
    m_Combo3 = editableCombo(this, "Combo3");
    m_Combo4 = editableCombo(this, "Combo4");
    caption(QStringLiteral("Фамилия:"), m_txtFamil);
    caption(QStringLiteral("Имя:"), m_txtImya);
    caption(QStringLiteral("Отчество:"), m_txtOtchest);
    caption(QStringLiteral("Пол:"), m_Combo1);
    caption(QStringLiteral("Статус:"), m_Combo2);
    caption(QStringLiteral("Возр. группа:"), m_Combo3);
    caption(QStringLiteral("Вид обр-ния:"), m_Combo4);

    // The stored subjects, to the right of the entry fields under cmdFind.
    m_Cbo4 = editableCombo(this, "Cbo4");
    // A plain list of texts: the subject list can hold a hundred thousand lines, and an item object per line would
    // cost several times the memory of its text.
    m_Cbo4->setModel(new QStringListModel(m_Cbo4));
    m_Cbo4->setGeometry(tx(6600), ty(960), tx(4800), ty(kRowH));
    m_Cbo4->setAccessibleName(QStringLiteral("Список испытуемых"));
    // Lines of one height: the popup of a long list opens without measuring every line.
    if (auto *lines = qobject_cast<QListView *>(m_Cbo4->view()))
        lines->setUniformItemSizes(true);

    const int bottom = height() - ty(700);
    m_cmdBack = button("cmdBack", QStringLiteral("Назад"), 6200, bottom, 1500);
    m_cmdNext = button("cmdNext", QStringLiteral("Дальше"), 7900, bottom, 1500);
    m_cmdExit = button("cmdExit", QStringLiteral("Выход"), 9600, bottom, 1500);
    m_cmdNext->setDefault(true);

    const QList<QWidget *> tabOrder{m_cmdAdd, m_cmdFind, m_txtFamil, m_txtImya, m_txtOtchest, m_Combo1, m_Combo2,
                                    m_Combo3, m_Combo4,  m_Cbo4,     m_cmdNext, m_cmdBack,    m_cmdExit};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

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
    mdlPsy().RegMode = 0;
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
    mdlPsy().RegMode = 1;
    m_Cbo4->setEnabled(true);
    m_Cbo4->clear();
    auto lines = registration::storedSubjectLines(m_session, mdlPsy());
    if (!lines) {
        Msg::error(this, lines.error().message);
        return;
    }
    // The whole sorted list handed over at once: a long list fills without a step per line.
    static_cast<QStringListModel *>(m_Cbo4->model())->setStringList(lines.value());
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
    MdlPsy &state = mdlPsy();
    store::Result<void> done;
    if (state.RegMode == 0) {
        const registration::SubjectEntry entry{
            m_txtFamil->text(),      m_txtImya->text(),       m_txtOtchest->text(),   m_Combo1->currentText(),
            m_Combo2->currentText(), m_Combo3->currentText(), m_Combo4->currentText()};
        done = registration::registerNewSubject(m_session, state, entry, QDate::currentDate());
    } else {
        done = registration::chooseStoredSubject(m_session, state, m_Cbo4->currentText());
    }
    if (!done) {
        Msg::error(this, done.error().message);
        return;
    }
    emit finished();
}

void frmRegPerson::cmdExit_Click()
{
    emit exitRequested();
}
