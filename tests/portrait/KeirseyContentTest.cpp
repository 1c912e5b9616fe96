// The Keirsey texts: every type and page present, in the right number of pieces and printed lines; the printed lines
// are the screen paragraph wrapped, as tests/data/portrait/keirsey-descriptions.txt holds them.
#include "portrait/KeirseyContent.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>

#include <array>

namespace {

// One expected row per Keirsey type. pieces is compared with the number of stored pieces in the
// description, and printLines with the number of lines keirseyPrintLines makes of it. printTitle
// is kept exactly, leading blanks and the blank before or after the colon included.
struct TypeRow {
    const char *code;
    const char *title;
    const char *group;
    int pieces;
    const char *printTitle;
    int printLines;
};

// Titles, groups and sizes as the screen and the printed portrait lay them out.
const std::array<TypeRow, 16> kTypes{{
    {"ESFP", "Тамада (ESFP)", "SP", 6, "      Тамада (ESFP) :  ", 3},
    {"ISFP", "Художник (ISFP)", "SP", 7, "      Художник (ISFP): ", 4},
    {"ESTP", "Антрепренёр (ESTP)", "SP", 4, "      Антрепренёр (ESTP): ", 3},
    {"ISTP", "Мастер (ISTP)", "SP", 5, "      Мастер (ISTP): ", 3},
    {"ESFJ", "Торговец (ESFJ)", "SJ", 3, "      Торговец (ESFJ): ", 2},
    {"ISFJ", "Хранитель традиций (ISFJ)", "SJ", 3, "      Хранитель традиций (ISFJ): ", 2},
    {"ESTJ", "Администратор (ESTJ)", "SJ", 3, "      Администратор (ESTJ):", 2},
    {"ISTJ", "Опекун (ISTJ)", "SJ", 2, "      Опекун (ISTJ): ", 2},
    {"ENFJ", "Педагог (ENFJ)", "NF", 3, "      Педагог (ENFJ): ", 3},
    {"INFJ", "Предсказатель (INFJ)", "NF", 4, "      Предсказатель (INFJ): ", 4},
    {"ENFP", "Журналист (ENFP)", "NF", 5, "      Журналист (ENFP): ", 4},
    {"INFP", "Романтик (INFP)", "NF", 5, "      Романтик (INFP): ", 4},
    {"ENTJ", "Фельдмаршал (ENTJ)", "NT", 4, "      Фельдмаршал (ENTJ): ", 3},
    {"INTJ", "Исследователь (INTJ)", "NT", 5, "      Исследователь (INTJ): ", 4},
    {"ENTP", "Изобретатель (ENTP)", "NT", 4, "      Изобретатель (ENTP): ", 3},
    {"INTP", "Архитектор (INTP)", "NT", 4, "      Архитектор (INTP): ", 3},
}};

// Turns a UTF-8 literal into a QString, so the Cyrillic expectations compare equal to the
// library's strings.
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// Counts the blanks before the first other character. For "      Тамада" it gives 6. For a string
// of blanks only, the bound on s.size() stops the loop, and the result is the whole length.
int leadingBlanks(const QString &s)
{
    int n = 0;
    while (n < s.size() && s[n] == u' ')
        ++n;
    return n;
}

} // namespace

// Row i of kTypes is compared with element i of keirseyTypes(). A list holding all sixteen types
// in another order therefore fails as well.
TEST(KeirseyContent, TypesInMatchOrderWithTitlesAndSizes)
{
    const auto &types = keirseyTypes();
    // ASSERT rather than EXPECT, because the loop below indexes types up to 15 and must not run on
    // a shorter list.
    ASSERT_EQ(types.size(), 16);
    for (int i = 0; i < 16; ++i) {
        const TypeRow &row = kTypes[static_cast<std::size_t>(i)];
        const KeirseyType &t = types[i];
        SCOPED_TRACE(row.code);
        EXPECT_EQ(t.code, u(row.code));
        EXPECT_EQ(t.title, u(row.title));
        EXPECT_EQ(t.group, u(row.group));
        EXPECT_EQ(t.pieces.size(), row.pieces);
        EXPECT_EQ(t.printTitle, u(row.printTitle));
        EXPECT_EQ(keirseyPrintLines(t).size(), row.printLines);
        // Compares addresses. keirseyType must hand back a pointer to this very element of
        // keirseyTypes(), so lookup by code is checked against the list itself.
        EXPECT_EQ(keirseyType(t.code), &t);
    }
}

TEST(KeirseyContent, DescriptionsAreWholeAndDistinct)
{
    // Collects every joined description, so two types sharing one text are caught.
    QSet<QString> seen;
    for (const KeirseyType &t : keirseyTypes()) {
        SCOPED_TRACE(t.code.toStdString());
        for (const QString &piece : t.pieces)
            EXPECT_FALSE(piece.trimmed().isEmpty());
        // keirseyDescription is the screen paragraph: the type's pieces joined with nothing
        // between them.
        const QString text = keirseyDescription(t);
        // Pieces join without separators, so a join must never glue two words together or double a blank.
        EXPECT_EQ(text, text.simplified());
        EXPECT_GE(text.count(u';'), 2) << "traits, interests and occupations are separated by semicolons";
        // A text already seen means two types carry the same description.
        EXPECT_FALSE(seen.contains(text));
        seen.insert(text);
    }
}

TEST(KeirseyContent, PrintedLinesCarryTheScreenParagraph)
{
    for (const KeirseyType &t : keirseyTypes()) {
        SCOPED_TRACE(t.code.toStdString());
        QStringList words;
        // The printed form of the same description that keirseyDescription gives for the screen.
        const QStringList printLines = keirseyPrintLines(t);
        for (int i = 0; i < printLines.size(); ++i) {
            const QString &line = printLines[i];
            // 96 characters is the widest a printed line may be, indent included.
            EXPECT_LE(line.size(), 96) << line.toStdString();
            // The first line starts with six blanks, like the printTitle values in kTypes; every
            // later line starts with four.
            EXPECT_EQ(leadingBlanks(line), i == 0 ? 6 : 4) << line.toStdString();
            EXPECT_FALSE(line.endsWith(u' '));
            // simplified() drops the indent and collapses runs of blanks. Joining the lines with
            // single blanks must then give the screen paragraph exactly, so a word lost, repeated
            // or split by the wrap breaks the equality below.
            words << line.simplified();
        }
        EXPECT_EQ(words.join(u' '), keirseyDescription(t));
    }
}

TEST(KeirseyContent, PrintedLinesAsTheExpectedDocument)
{
    // The document: a type code alone on a line, then its printed lines.
    QMap<QString, QStringList> expected;
    QString code;
    // A line that starts with a blank belongs to the last code seen; any other line starts a new
    // code. A printed line coming before any code would be filed under the empty code.
    for (const QString &line : testDataLines(QStringLiteral("portrait/keirsey-descriptions.txt"))) {
        if (line.startsWith(u' '))
            expected[code] << line;
        else
            code = line;
    }
    // A code repeated in the file adds its lines to the earlier entry and lowers this count, so
    // sixteen means sixteen distinct codes.
    ASSERT_EQ(expected.size(), 16);
    for (const KeirseyType &t : keirseyTypes())
        EXPECT_EQ(keirseyPrintLines(t), expected.value(t.code)) << t.code.toStdString();
}

TEST(KeirseyContent, WrapWordsFillsEachLineGreedily)
{
    struct Case {
        const char *what;
        const char *text;
        int width;
        QStringList lines;
    };
    // The width counts the prefix too. With width 7 the first line "  aa bb" is exactly 7 and "
    // aa bb cc" would be 10, so cc starts the next line as " cc dd" (6). With width 6, "  aa bb"
    // is already 7, so bb moves down.
    const Case cases[] = {
        {"a word ending exactly at the width stays", "aa bb cc dd", 7, {u("  aa bb"), u(" cc dd")}},
        {"one character more breaks before it", "aa bb cc dd", 6, {u("  aa"), u(" bb cc"), u(" dd")}},
        {"a word longer than a line stands alone", "a longword b", 5, {u("  a"), u(" longword"), u(" b")}},
        {"runs of blanks separate as one", "  aa   bb ", 10, {u("  aa bb")}},
        {"no words, no lines", "   ", 10, {}},
    };
    // The first line gets a two-blank prefix and each later line a one-blank prefix, so the cases
    // show which prefix starts which line.
    for (const Case &c : cases)
        EXPECT_EQ(wrapWords(u(c.text), c.width, QStringLiteral("  "), QStringLiteral(" ")), c.lines) << c.what;
}

TEST(KeirseyContent, UnknownCodeHasNoType)
{
    // Lookup is exact: an empty code, a lower-case code and a code one letter too short or too
    // long all give no type.
    for (const char *code : {"", "XXXX", "esfp", "ESF", "ESFPX"})
        EXPECT_EQ(keirseyType(u(code)), nullptr) << code;
}

TEST(KeirseyContent, EveryGroupHasFourteenPagesWithTheirPieceCounts)
{
    // Pages stored in more than one piece; all others are a single piece.
    struct Multi {
        int page;
        std::array<int, 4> pieces; // SP, SJ, NF, NT
    };
    // For example, page 7 is stored in two pieces for SP and NT but in one for SJ and NF, and page
    // 14 in three for every group.
    const std::array<Multi, 5> multi{
        {{4, {2, 2, 2, 2}}, {6, {2, 2, 2, 2}}, {7, {2, 1, 1, 2}}, {8, {1, 1, 2, 1}}, {14, {3, 3, 3, 3}}}};
    const std::array<const char *, 4> groups{"SP", "SJ", "NF", "NT"};
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // Walks every page from 1 to kBehaviourPageCount for each of the four groups.
        for (int page = 1; page <= kBehaviourPageCount; ++page) {
            SCOPED_TRACE(std::string(groups[g]) + " page " + std::to_string(page));
            // A page missing from multi is expected to be a single piece.
            int expected = 1;
            for (const Multi &m : multi)
                if (m.page == page)
                    expected = m.pieces[g];
            const QStringList pieces = behaviourPieces(u(groups[g]), page);
            EXPECT_EQ(pieces.size(), expected);
            for (const QString &piece : pieces)
                EXPECT_FALSE(piece.trimmed().isEmpty());
            const QString text = behaviourText(u(groups[g]), page);
            // The page text is its pieces joined with nothing between them. The simplified() check
            // on the next line therefore makes each piece carry its own blanks at the joins.
            EXPECT_EQ(text, pieces.join(QString()));
            EXPECT_EQ(text, text.simplified());
            // Every page of every group has a heading.
            EXPECT_FALSE(behaviourHeading(u(groups[g]), page).isEmpty());
        }
    }
}

TEST(KeirseyContent, HeadingsWithTheirGroupVariants)
{
    const std::array<const char *, 14> plain{
        "Выгдядит для окружающих:",       "Любимые занятия:",          "Относится к заданиям:",
        "Наиболее вероятные проблемы:",   "Реакция на наказание:",     "Необходимо для нормальной работы:",
        "Выглядит для преподавателя:",    "Отношение к товарищам:",    "Отношение к преподавателю:",
        "Отношение к оценкам:",           "Способы получения знаний:", "Предпочитает изучать:",
        "Подходящий тип обратной связи:", "Наилучший стиль обучения:"};
    for (const char *group : {"SP", "SJ", "NF", "NT"}) {
        for (int page = 1; page <= 14; ++page) {
            // Pages count from 1 while plain is indexed from 0.
            QString expected = u(plain[static_cast<std::size_t>(page - 1)]);
            // Only NT page 1 and SP page 9 differ from the plain heading. Inserting at size() - 1
            // puts a blank before the last character, the colon.
            if ((page == 1 && QLatin1String(group) == QLatin1String("NT")) ||
                (page == 9 && QLatin1String(group) == QLatin1String("SP")))
                expected.insert(expected.size() - 1, u' ');
            EXPECT_EQ(behaviourHeading(u(group), page), expected) << group << " page " << page;
        }
    }
    // The two variants are also spelled out literally, so a slip in the insert rule above cannot
    // agree with a matching slip in the library.
    EXPECT_EQ(behaviourHeading(QStringLiteral("NT"), 1), QStringLiteral("Выгдядит для окружающих :"));
    EXPECT_EQ(behaviourHeading(QStringLiteral("SP"), 9), QStringLiteral("Отношение к преподавателю :"));
}

TEST(KeirseyContent, OutsideTheTableThereIsNoPage)
{
    struct Case {
        const char *group;
        int page;
    };
    // Page 0, page 15, a negative page, an empty group and an unknown group all lie outside the
    // table. All three lookups must give empty results for each of them.
    for (const Case &c : {Case{"SP", 0}, Case{"SP", 15}, Case{"NT", -1}, Case{"", 1}, Case{"XX", 5}}) {
        EXPECT_TRUE(behaviourHeading(u(c.group), c.page).isEmpty()) << c.group << c.page;
        EXPECT_TRUE(behaviourPieces(u(c.group), c.page).isEmpty()) << c.group << c.page;
        EXPECT_TRUE(behaviourText(u(c.group), c.page).isEmpty()) << c.group << c.page;
    }
}
