// The registration screen and the subject record: the two modes, the name check, what a new subject stores, the
// stored subjects in Russian alphabetical order, and finding a stored subject with its scores.
#include "testing/EvrimoDb.h"

#include "registration/SubjectRecord.h"

#include <QAccessible>
#include <QCollator>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <array>

namespace {

// Fixture for the tests that need no backend parameter: they use the default database, need none,
// or pick the server themselves.
class Registration : public GuiTest {};

// The tests whose body works on the database run on a file and on the test run's PostgreSQL server.
class RegistrationOnBoth : public GuiTest, public ::testing::WithParamInterface<Backend> {};
// Each TEST_P of RegistrationOnBoth is instantiated twice, once with Backend::File and once with
// Backend::Server, and backendName gives each instance its name suffix.
INSTANTIATE_TEST_SUITE_P(Backends, RegistrationOnBoth, ::testing::Values(Backend::File, Backend::Server), backendName);

// Checked only as a prefix through BoxText::startingWith and startsWith, so any text the shown
// message adds after it does not fail the tests.
const QString kMissingDatabase = QStringLiteral("Проверьте наличие базы данных BDPsy.mdb!");

// Returns the combo's item texts in index order, so a comparison with a QStringList checks order
// and duplicates as well as content; an empty combo gives an empty list.
QStringList items(QComboBox *c)
{
    QStringList list;
    for (int i = 0; i < c->count(); ++i)
        list << c->itemText(i);
    return list;
}

// The eight entry controls whose enabled state follows the mode: all are disabled on opening,
// cmdAdd enables all but Cbo4, and cmdFind enables all eight.
const std::array<const char *, 8> kEntryControls{"txtFamil", "txtImya", "txtOtchest", "Combo1",
                                                 "Combo2",   "Combo3",  "Combo4",     "Cbo4"};

} // namespace

// Pressing cmdAdd twice and still finding each list exactly equal to its item list shows that the
// second press does not append the items again.
TEST_P(RegistrationOnBoth, ModesEnableTheirFieldsAndFillTheListsOnce)
{
    EvrimoDb db(GetParam());
    auto *reg = db.flow.show<frmRegPerson>();
    EXPECT_EQ(reg->palette().color(QPalette::Window), QColor(0, 192, 192));
    for (const char *name : kEntryControls)
        EXPECT_FALSE(child<QWidget>(reg, QLatin1String(name))->isEnabled()) << name;

    click(reg, "cmdAdd");
    click(reg, "cmdAdd");
    // RegMode records the mode: 0 after cmdAdd, and 1 after cmdFind further down.
    EXPECT_EQ(appState().RegMode, 0);
    struct ListCase {
        const char *name;
        const QStringList &items;
        const char *selected;
    };
    // Each pair of combo and list must match in full and in order, start on the given default text
    // and stay editable, so a value outside the list can be typed (NewSubjectIsStoredAsTyped
    // relies on that).
    for (const ListCase &c : {ListCase{"Combo1", registration::sexItems(), "М"},
                              ListCase{"Combo2", registration::statusItems(), "Выпускник (работа по спец-ти)"},
                              ListCase{"Combo3", registration::ageGroupItems(), "25 - 30 лет"},
                              ListCase{"Combo4", registration::educationItems(), "Техническое"}}) {
        auto *combo = child<QComboBox>(reg, QLatin1String(c.name));
        EXPECT_EQ(items(combo), c.items) << c.name;
        EXPECT_EQ(combo->currentText(), QString::fromUtf8(c.selected)) << c.name;
        EXPECT_TRUE(combo->isEditable()) << c.name;
    }
    // Pins the status list at twelve entries with its first and last fixed, so dropping, adding or
    // reordering an entry at either end fails here.
    EXPECT_EQ(registration::statusItems().size(), 12);
    EXPECT_EQ(registration::statusItems().front(), QStringLiteral("Школьник старших классов"));
    EXPECT_EQ(registration::statusItems().back(), QStringLiteral("Временно безработный"));
    // Cbo4, the list of stored subjects, is the one control cmdAdd leaves disabled.
    for (const char *name : kEntryControls)
        EXPECT_EQ(child<QWidget>(reg, QLatin1String(name))->isEnabled(), std::string_view(name) != "Cbo4") << name;

    click(reg, "cmdFind");
    EXPECT_EQ(appState().RegMode, 1);
    for (const char *name : kEntryControls)
        EXPECT_TRUE(child<QWidget>(reg, QLatin1String(name))->isEnabled()) << name;
}

// Runs on the default backend only, since it reads labels and never touches the data.
TEST_F(Registration, CaptionsAreBuddiesOfTheirFields)
{
    EvrimoDb db;
    auto *reg = db.flow.show<frmRegPerson>();
    const std::array<std::pair<const char *, const char *>, 7> captions{{{"Фамилия:", "txtFamil"},
                                                                         {"Имя:", "txtImya"},
                                                                         {"Отчество:", "txtOtchest"},
                                                                         {"Пол:", "Combo1"},
                                                                         {"Статус:", "Combo2"},
                                                                         {"Возр. группа:", "Combo3"},
                                                                         {"Вид обр-ния:", "Combo4"}}};
    const auto labels = reg->findChildren<QLabel *>();
    for (const auto &[text, field] : captions) {
        const QString caption = QString::fromUtf8(text);
        // Finds the first label whose text equals the caption; the ASSERT below stops the test
        // before end() could be dereferenced when no such label exists.
        const auto it = std::find_if(labels.begin(), labels.end(), [&](QLabel *l) { return l->text() == caption; });
        ASSERT_NE(it, labels.end()) << text;
        ASSERT_NE((*it)->buddy(), nullptr) << text;
        EXPECT_EQ((*it)->buddy()->objectName(), QLatin1String(field));
        EXPECT_EQ((*it)->palette().color(QPalette::WindowText), QColor(Qt::white));
    }
}

TEST_P(RegistrationOnBoth, NameCheckStopsWithItsMessage)
{
    struct Case {
        const char *what;
        bool pressAdd;
        QString famil, imya, otchest;
    };
    // The first case presses no mode button at all, the second gives a surname of blanks only;
    // each must still give the same single message, so blank-only names count as missing.
    const std::array<Case, 4> cases{{
        {"before either mode button", false, {}, {}, {}},
        {"surname of blanks only", true, QStringLiteral("   "), QStringLiteral("Иван"), QStringLiteral("Ильич")},
        {"no first name", true, QStringLiteral("Петров"), {}, QStringLiteral("Ильич")},
        {"no patronymic", true, QStringLiteral("Петров"), QStringLiteral("Иван"), QStringLiteral(" ")},
    }};
    for (const Case &c : cases) {
        // A fresh database for each case, so the Person count of zero and KoD of zero check only
        // what this case did.
        EvrimoDb db(GetParam());
        auto *reg = db.flow.show<frmRegPerson>();
        if (c.pressAdd)
            click(reg, "cmdAdd");
        typeText(child<QLineEdit>(reg, QStringLiteral("txtFamil")), c.famil);
        typeText(child<QLineEdit>(reg, QStringLiteral("txtImya")), c.imya);
        typeText(child<QLineEdit>(reg, QStringLiteral("txtOtchest")), c.otchest);
        expectBox(QStringLiteral("Укажите фамилию, имя и отчество!"));
        click(reg, "cmdNext");
        ASSERT_EQ(appBoxes().shown().size(), 1u) << c.what;
        const Msg::Shown &box = appBoxes().shown().front();
        EXPECT_EQ(box.text, QStringLiteral("Укажите фамилию, имя и отчество!")) << c.what;
        EXPECT_EQ(box.icon, QMessageBox::Critical) << c.what;
        EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok)) << c.what;
        EXPECT_EQ(box.title, QStringLiteral("Эвримо")) << c.what;
        // After the refusal the registration screen is still the one shown, the test choice screen
        // was never opened, and the typed surname is left in its field.
        EXPECT_EQ(appScreens().find<frmRegPerson>(), reg) << c.what;
        EXPECT_EQ(appScreens().find<frmVybTst>(), nullptr) << c.what;
        EXPECT_EQ(child<QLineEdit>(reg, QStringLiteral("txtFamil"))->text(), c.famil) << c.what;
        EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Person")), 0) << c.what;
        EXPECT_EQ(appState().KoD, 0) << c.what;
    }
}

TEST_P(RegistrationOnBoth, NewSubjectIsStoredAsTyped)
{
    EvrimoDb db(GetParam());
    // A stored subject with the very same names, blanks included, so the new registration must
    // make a further row instead of reusing this one's code.
    const qint32 older = db.addSubject(QStringLiteral(" Ким "), QStringLiteral("Ли"), QStringLiteral("Сунович "));
    auto *reg = db.flow.show<frmRegPerson>();
    click(reg, "cmdAdd");
    typeText(child<QLineEdit>(reg, QStringLiteral("txtFamil")), QStringLiteral(" Ким "));
    typeText(child<QLineEdit>(reg, QStringLiteral("txtImya")), QStringLiteral("Ли"));
    typeText(child<QLineEdit>(reg, QStringLiteral("txtOtchest")), QStringLiteral("Сунович "));
    // The sex is typed with blanks around it and stored as "Ж": mf is trimmed, while the three
    // names keep their blanks as typed.
    child<QComboBox>(reg, QStringLiteral("Combo1"))->setEditText(QStringLiteral("  Ж "));
    // A status typed in rather than picked from the list is stored as number 0, as the check on
    // NumStatus states.
    child<QComboBox>(reg, QStringLiteral("Combo2"))->setEditText(QStringLiteral("Пенсионер"));
    // Index 2 in the age group list is stored as NumVozGrup 3; Combo4 is left on its default
    // "Техническое", which is stored as NumTipObr 6.
    child<QComboBox>(reg, QStringLiteral("Combo3"))->setCurrentIndex(2);
    click(reg, "cmdNext");
    // The streamed text of the first box is evaluated only when the assertion fails, that is, when
    // a box was shown, so front() never runs on an empty list.
    ASSERT_TRUE(appBoxes().shown().empty()) << appBoxes().shown().front().text.toStdString();
    EXPECT_NE(appScreens().find<frmVybTst>(), nullptr);
    EXPECT_EQ(appScreens().find<frmRegPerson>(), nullptr);

    const qint32 kod = appState().KoD;
    EXPECT_GT(kod, older) << "the same names make a further subject";
    EXPECT_EQ(appState().Famil, QStringLiteral(" Ким "));
    EXPECT_EQ(appState().Otchest, QStringLiteral("Сунович "));
    EXPECT_EQ(appState().scores, ScoreSet{});
    auto person = store::exec(db.conn,
                              QStringLiteral("SELECT Famil, Imya, Otchest, mf, NumStatus, NumVozGrup, NumTipObr, "
                                             "CurDate FROM Person WHERE KoD = ?"),
                              {kod});
    ASSERT_TRUE(person.ok());
    ASSERT_TRUE(person->next());
    EXPECT_EQ(person->value(0).toString(), QStringLiteral(" Ким "));
    EXPECT_EQ(person->value(1).toString(), QStringLiteral("Ли"));
    EXPECT_EQ(person->value(2).toString(), QStringLiteral("Сунович "));
    EXPECT_EQ(person->value(3).toString(), QStringLiteral("Ж"));
    EXPECT_EQ(person->value(4).toInt(), 0) << "a typed status is not a list item";
    EXPECT_EQ(person->value(5).toInt(), 3);
    EXPECT_EQ(person->value(6).toInt(), 6);
    // CurDate is the day of registration, so this check would fail if the test ran across
    // midnight.
    EXPECT_EQ(person->value(7).toDate(), QDate::currentDate());
    EXPECT_EQ(db.stored(kod), db.asStored(ScoreSet{}));
}

TEST_P(RegistrationOnBoth, StoredSubjectsInRussianAlphabeticalOrder)
{
    EvrimoDb db(GetParam());
    // Ё and ё as first letters, a lowercase name and a duplicate "Ёлкин": the expected list puts
    // ёжиков before Ёлкин (ж before л, case ignored) and keeps both Ёлкин lines.
    for (const char *famil : {"Жуков", "Ёлкин", "Абрамов", "Евдокимов", "ёжиков", "Ёлкин"})
        db.addSubject(QString::fromUtf8(famil));
    auto *reg = db.flow.show<frmRegPerson>();
    click(reg, "cmdFind");
    auto *cbo = child<QComboBox>(reg, QStringLiteral("Cbo4"));
    const QStringList expected{
        QStringLiteral("Абрамов Иван Петрович"), QStringLiteral("Евдокимов Иван Петрович"),
        QStringLiteral("ёжиков Иван Петрович"),  QStringLiteral("Ёлкин Иван Петрович"),
        QStringLiteral("Ёлкин Иван Петрович"),   QStringLiteral("Жуков Иван Петрович"),
    };
    EXPECT_EQ(items(cbo), expected);
    // After cmdFind the first line is selected and shown as the combo's text.
    EXPECT_EQ(cbo->currentIndex(), 0);
    EXPECT_EQ(cbo->currentText(), expected.front());

    // Pressed again, the list is read afresh and holds each subject once.
    click(reg, "cmdFind");
    // A second cmdFind gives the same six lines, not twelve.
    EXPECT_EQ(items(cbo), expected);
}

// With no Person rows the list stays empty and no box is shown; Next with empty text asks to
// choose from the list, and Next with unknown text names that text in the message.
TEST_P(RegistrationOnBoth, EmptyPersonTableAndNoMatch)
{
    EvrimoDb db(GetParam());
    auto *reg = db.flow.show<frmRegPerson>();
    click(reg, "cmdFind");
    auto *cbo = child<QComboBox>(reg, QStringLiteral("Cbo4"));
    EXPECT_EQ(cbo->count(), 0);
    EXPECT_EQ(cbo->currentText(), QString());
    EXPECT_TRUE(appBoxes().shown().empty());

    expectBox(QStringLiteral("Выберите испытуемого из списка!"));
    click(reg, "cmdNext");
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_EQ(appBoxes().shown().front().text, QStringLiteral("Выберите испытуемого из списка!"));
    EXPECT_EQ(appScreens().find<frmRegPerson>(), reg);
    EXPECT_EQ(appState().KoD, 0);

    // Cleared so that the size check below counts only the box from the second Next.
    appBoxes().clearShown();
    cbo->setEditText(QStringLiteral("Нет Такого Человека"));
    expectBox(QStringLiteral("Испытуемый «Нет Такого Человека» не найден. Выберите испытуемого из списка!"));
    click(reg, "cmdNext");
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_EQ(appBoxes().shown().front().text,
              QStringLiteral("Испытуемый «Нет Такого Человека» не найден. Выберите испытуемого из списка!"));
    EXPECT_EQ(appBoxes().shown().front().icon, QMessageBox::Critical);
    EXPECT_EQ(appScreens().find<frmVybTst>(), nullptr);
}

TEST_P(RegistrationOnBoth, StoredSubjectComesBackWithItsScores)
{
    EvrimoDb db(GetParam());
    const qint32 kod = db.addSubject(QStringLiteral("  Ветров"), QStringLiteral("Олег"), QStringLiteral("Ильич "));
    db.addSubject(QStringLiteral("Другой"));
    const QVector<std::pair<Sc, Score>> values{{Sc::SPS, Score::ofDouble(0.58)},
                                               {Sc::SpL, Score::ofSingle(0.27f)},
                                               {Sc::KeE, Score::ofDouble(0.4)},
                                               {Sc::ElMu, Score::whole(17)}};
    ASSERT_TRUE(store::saveTestScores(db.conn, kod, values).ok());

    auto *reg = db.flow.show<frmRegPerson>();
    click(reg, "cmdFind");
    auto *cbo = child<QComboBox>(reg, QStringLiteral("Cbo4"));
    cbo->setEditText(QStringLiteral(" Ветров Олег Ильич  ")); // matched trimmed at the ends
    pressKey(cbo->lineEdit(), Qt::Key_Return);                // Enter goes on, as "Дальше" does
    ASSERT_TRUE(appBoxes().shown().empty()) << appBoxes().shown().front().text.toStdString();
    EXPECT_EQ(appState().KoD, kod);
    EXPECT_EQ(appState().Famil, QStringLiteral("  Ветров"));
    EXPECT_EQ(appState().Otchest, QStringLiteral("Ильич "));
    for (const auto &[id, v] : values)
        EXPECT_EQ(appState().scores[id], db.asStored(id, v)) << scoreColumn(id).name;
    EXPECT_EQ(appState().scores[Sc::SpL].kind(), Score::Kind::Single);
    EXPECT_NE(appScreens().find<frmVybTst>(), nullptr);
}

// The first of two subjects with equal names has a result row; the later one is added with
// addPersonOnly, and choosing the names must pick the later one.
TEST_P(RegistrationOnBoth, LastOfEqualNamesWinsAndGetsARowOfResults)
{
    EvrimoDb db(GetParam());
    const qint32 first = db.addSubject(QStringLiteral("Тёзкина"), QStringLiteral("Ольга"), QStringLiteral("Ивановна"));
    ASSERT_TRUE(store::saveTestScores(db.conn, first, {{Sc::Meh, Score::whole(12)}}).ok());
    const qint32 last =
        db.addPersonOnly(QStringLiteral("Тёзкина"), QStringLiteral("Ольга"), QStringLiteral("Ивановна"));
    // A score left in memory must be cleared when the chosen subject has no results.
    appState().scores[Sc::Meh] = Score::whole(5); // left from another subject

    // chooseStoredSubject is called directly, without the screen, on db.session and the shared
    // application state.
    ASSERT_TRUE(
        registration::chooseStoredSubject(db.session, appState(), QStringLiteral("Тёзкина Ольга Ивановна")).ok());
    EXPECT_EQ(appState().KoD, last);
    EXPECT_EQ(appState().scores, ScoreSet{}) << "a subject without results has none in memory either";
    // Choosing a subject that has no results row gives it exactly one.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM PsyP WHERE KoD = ?"), {last}), 1);
}

// File only: the database file itself is removed.
TEST_F(Registration, MissingDatabaseGivesOneMessageAndTheScreenStays)
{
    EvrimoDb db;
    db.conn.reset();
    // The removal is asserted so the test cannot pass on a database file that is still there.
    ASSERT_TRUE(QFile::remove(db.dir.file(QStringLiteral("BDPsy.mdb"))));
    auto *reg = db.flow.show<frmRegPerson>();
    // Two boxes are expected, one for cmdFind and one for cmdNext; the total of two also shows
    // that cmdAdd shows none.
    expectBox(BoxText::startingWith(kMissingDatabase));
    click(reg, "cmdFind");
    click(reg, "cmdAdd");
    typeText(child<QLineEdit>(reg, QStringLiteral("txtFamil")), QStringLiteral("Петров"));
    typeText(child<QLineEdit>(reg, QStringLiteral("txtImya")), QStringLiteral("Пётр"));
    typeText(child<QLineEdit>(reg, QStringLiteral("txtOtchest")), QStringLiteral("Петрович"));
    expectBox(BoxText::startingWith(kMissingDatabase));
    click(reg, "cmdNext");
    ASSERT_EQ(appBoxes().shown().size(), 2u);
    for (const Msg::Shown &box : appBoxes().shown()) {
        EXPECT_TRUE(box.text.startsWith(kMissingDatabase)) << box.text.toStdString();
        EXPECT_EQ(box.icon, QMessageBox::Critical);
    }
    EXPECT_EQ(appScreens().find<frmRegPerson>(), reg);
    EXPECT_EQ(appState().KoD, 0);
    // Neither the failed Find nor the failed Next creates a new empty database file in its place.
    EXPECT_FALSE(QFile::exists(db.dir.file(QStringLiteral("BDPsy.mdb")))) << "no empty database is made";
}

namespace {

// Runs the lines through registration::SubjectLines (append, sort, toStringList), the type the
// sorting tests check.
QStringList sorted(const QStringList &lines)
{
    registration::SubjectLines compact;
    for (const QString &line : lines)
        compact.append(line);
    compact.sort();
    return compact.toStringList();
}

} // namespace

TEST_F(Registration, SortingKeepsRussianOrder)
{
    // Ё sorts as Е here: "Ёлкин" comes between "Евдокимов" and "Ершов" because л falls between в
    // and р, and Э and Я go last.
    QStringList lines{QStringLiteral("Жуков"),   QStringLiteral("Ёлкин"),    QStringLiteral("Евдокимов"),
                      QStringLiteral("Яковлев"), QStringLiteral("Эдуардов"), QStringLiteral("Ершов")};
    EXPECT_EQ(sorted(lines),
              (QStringList{QStringLiteral("Евдокимов"), QStringLiteral("Ёлкин"), QStringLiteral("Ершов"),
                           QStringLiteral("Жуков"), QStringLiteral("Эдуардов"), QStringLiteral("Яковлев")}));
}

// The list is sorted by the collation's keys made in bulk; the order must be the one QCollator gives, equal lines
// (by the collation) keeping the order they came in.
TEST_F(Registration, SortingMatchesTheRussianCollator)
{
    // Twenty-five lines mixing case, Ё against Е, accented Latin, an apostrophe, digits, leading
    // blanks, emoji, an empty and a blank-only line, Ъ, the marked-refusal line and 3000 copies of
    // one letter.
    const QStringList lines{
        QStringLiteral("иванов Иван Иванович"),
        QStringLiteral("Иванов Иван Иванович"),
        QStringLiteral("ИВАНОВ ИВАН ИВАНОВИЧ"),
        QStringLiteral("Иванов-Петров Иван Ильич"),
        QStringLiteral("Иванов Иван  Ильич"),
        QStringLiteral("Иванова Анна Ивановна"),
        QStringLiteral("Ёжиков Ёрш Ёжикович"),
        QStringLiteral("Ежиков Ерш Ежикович"),
        QStringLiteral("ежиков ерш ежикович"),
        QStringLiteral("Éclair Zoé Ann"),
        QStringLiteral("Eclair Zoe Ann"),
        QStringLiteral("Smith John Paul"),
        QStringLiteral("O'Brien Pat Sean"),
        QStringLiteral("Obrien Pat Sean"),
        QStringLiteral("10 Десятый Номерович"),
        QStringLiteral("9 Девятый Номерович"),
        QStringLiteral("   Пробелов Ян Ли"),
        QStringLiteral("Смайл 😀 🧠"),
        QStringLiteral(""),
        QStringLiteral("  "),
        QStringLiteral("Ъ Ь Ы"),
        QStringLiteral("Щукин Щ Щ"),
        QStringLiteral(
            "Обходов Ян Ильич — выбрать нельзя: код 4294967301 вне допустимых пределов (от 1 до 2147483647)"),
        QStringLiteral("Обходов Ян Ильич"),
        QString(3000, QChar(0x0416)),
    };
    // The reference order: QCollator for the Russian locale with case ignored, so lines differing
    // only in case compare equal and must keep their input order.
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Rotations by 0, 7 and 14 of the 25 lines give three starting orders, so equal lines arrive
    // in different orders each time.
    for (int shift = 0; shift < 3; ++shift) { // a few starting orders, so that the stable part is seen to hold
        QStringList input = lines;
        std::rotate(input.begin(), input.begin() + shift * 7, input.end());
        QStringList want = input;
        // The stable_sort with a strict less-than on collator.compare gives the expected list,
        // equal lines staying in input order.
        std::stable_sort(want.begin(), want.end(),
                         [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
        EXPECT_EQ(sorted(input), want) << "shift " << shift;
    }
}

// File only: a code outside 1..2147483647 fits only the file's untyped integers; the server's KoD column refuses it.
TEST_F(Registration, SubjectWithACodeOutsideTheRangeIsMarkedInTheListAndRefused)
{
    EvrimoDb db;
    for (int i = 1; i <= 5; ++i)
        db.addSubject(QStringLiteral("Субъектов%1").arg(i));
    // Written directly, since KoD 4294967301 is above the 32-bit signed maximum 2147483647 and
    // cannot come from a registration.
    db.exec(
        QStringLiteral("INSERT INTO Person (KoD, Famil, Imya, Otchest) VALUES (4294967301, 'Обходов', 'Ян', 'Ильич')"));
    const QString why = QStringLiteral("код 4294967301 вне допустимых пределов (от 1 до 2147483647)");
    const QString marked = QStringLiteral("Обходов Ян Ильич — выбрать нельзя: ") + why;

    auto *reg = db.flow.show<frmRegPerson>();
    click(reg, "cmdFind");
    auto *cbo = child<QComboBox>(reg, QStringLiteral("Cbo4"));
    // Five ordinary subjects plus the marked line make six; "Обходов" sorts before "Субъектов" (О
    // before С), so the marked line is item 0.
    ASSERT_EQ(cbo->count(), 6);
    EXPECT_EQ(cbo->itemText(0), marked);
    // Listing a subject with an out-of-range code marks its line but shows no box.
    EXPECT_TRUE(appBoxes().shown().empty());

    cbo->setCurrentIndex(0);
    const QString refusal = QStringLiteral("Испытуемого «Обходов Ян Ильич» выбрать нельзя: ") + why + QLatin1Char('.');
    expectBox(refusal);
    click(reg, "cmdNext");
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_EQ(appBoxes().shown().front().text, refusal);
    EXPECT_EQ(appBoxes().shown().front().icon, QMessageBox::Critical);
    EXPECT_EQ(appScreens().find<frmRegPerson>(), reg);
    EXPECT_EQ(appScreens().find<frmVybTst>(), nullptr);
    EXPECT_EQ(appState().KoD, 0);
    // The five result rows are unchanged: none is written for the refused subject.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM PsyP")), 5);
}

// File only: the last code is set through SQLite's own table of sequences.
TEST_F(Registration, NewSubjectRefusedWhenTheCodesRunOut)
{
    EvrimoDb db;
    // Sets the Person sequence to 2147483647, so the next automatic KoD would be 2147483648, one
    // past the range the refusal message names.
    db.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('Person', 2147483647)"));
    auto *reg = db.flow.show<frmRegPerson>();
    click(reg, "cmdAdd");
    typeText(child<QLineEdit>(reg, QStringLiteral("txtFamil")), QStringLiteral("Лишний"));
    typeText(child<QLineEdit>(reg, QStringLiteral("txtImya")), QStringLiteral("Ян"));
    typeText(child<QLineEdit>(reg, QStringLiteral("txtOtchest")), QStringLiteral("Ильич"));
    const QString refusal =
        QStringLiteral("Нового испытуемого зарегистрировать нельзя: коды испытуемых исчерпаны, следующий код "
                       "2147483648 вне допустимых пределов (от 1 до 2147483647). Ничего не сохранено.");
    expectBox(refusal);
    click(reg, "cmdNext");
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_EQ(appBoxes().shown().front().text, refusal);
    EXPECT_EQ(appBoxes().shown().front().icon, QMessageBox::Critical);
    EXPECT_EQ(appScreens().find<frmRegPerson>(), reg);
    EXPECT_EQ(appScreens().find<frmVybTst>(), nullptr);
    EXPECT_EQ(appState().KoD, 0);
    // Both tables stay empty: the refusal happens before anything is stored.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Person")), 0);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM PsyP")), 0);
}

TEST_P(RegistrationOnBoth, SubjectListHasItsOwnName)
{
    EvrimoDb db(GetParam());
    auto *reg = db.flow.show<frmRegPerson>();
    const std::array<std::pair<const char *, const char *>, 2> names{
        {{"Cbo4", "Список испытуемых"}, {"cmdFind", "Найти в списке"}}};
    for (const auto &[control, name] : names) {
        // The ASSERT stops before a null interface is used; the name checked is what assistive
        // tools read for the control.
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(child<QWidget>(reg, QLatin1String(control)));
        ASSERT_NE(a, nullptr) << control;
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(name)) << control;
    }
}

// The reply to the registration's COMMIT is lost (a proxy on 127.0.0.1 cuts the connection once the server has
// committed): the screen reports the lost session and stays; «Далее» again registers the pupil once.
TEST_F(Registration, PupilWhoseCommitReplyWasLostIsRegisteredOnce)
{
    // Server only; the ASSERT stops the test when the run has no server.
    EvrimoDb db(Backend::Server);
    ASSERT_TRUE(db.server);
    // The proxy sits between the application and the server; the session is pointed at it and
    // loadDbSettings runs after the override so the new location is used.
    LostCommitProxy proxy(db.server->server());
    const QString through = proxy.location(db.server->location()).display();
    db.session.overrideLocation(through);
    db.session.loadDbSettings();
    auto *reg = db.flow.show<frmRegPerson>();
    click(reg, "cmdAdd");
    typeText(child<QLineEdit>(reg, QStringLiteral("txtFamil")), QStringLiteral("Потерянный"));
    typeText(child<QLineEdit>(reg, QStringLiteral("txtImya")), QStringLiteral("Ответ"));
    typeText(child<QLineEdit>(reg, QStringLiteral("txtOtchest")), QStringLiteral("Коммитович"));

    // Exactly one commit reply is dropped; the expected lost-session box is matched by its prefix
    // and answered with Ok.
    proxy.loseNextCommits(1);
    expectBox(BoxText::startingWith(store::serverConnectionLostMessage()), QMessageBox::Ok);
    click(reg, "cmdNext");
    EXPECT_EQ(proxy.lost(), 1);
    EXPECT_EQ(appScreens().find<frmRegPerson>(), reg);
    // Although the screen reported the lost session, the server holds the pupil.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Person")), 1) << "the server committed the pupil";

    appBoxes().clearShown();
    // The second Next finds the pupil already committed: no box, the test choice screen opens, and
    // no second Person row is made.
    click(reg, "cmdNext");
    EXPECT_TRUE(appBoxes().shown().empty());
    EXPECT_NE(appScreens().find<frmVybTst>(), nullptr);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Person")), 1) << "the retry adds nothing";
    // One results row for the single pupil, so the retry added none.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM PsyP")), 1);
    // With one Person row, its code must be the one now held in the application state.
    EXPECT_EQ(db.count(QStringLiteral("SELECT KoD FROM Person")), appState().KoD)
        << "the pupil stored is the current one";
    EXPECT_EQ(appState().Famil, QStringLiteral("Потерянный"));
}
