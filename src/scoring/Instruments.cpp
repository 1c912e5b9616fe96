// The instrument descriptors and the table of the 83 score columns.
#include "Instruments.h"

#include "MmpiKey.h"
#include "ScoreMMPI.h"
#include "Scoring.h"

#include <algorithm>

// The lower bounds rise from band to band. ehlersBandOf takes the last band whose bound is at most
// the value, so this order must be kept.
constexpr std::array<EhlersBand, kEhlersBandCount> kEhlersBands{{
    {0.0, u"Низкая мотивация к успеху Км = ", u"Низкая мотивация к избеганию неудач, защите Км = "},
    {0.28, u"Средний уровень мотивации Км = ", u"Средний уровень мотивации к избеганию неудач, защите Км = "},
    {0.5, u"Умеренно высокий уровень мотивации Км = ",
     u"Умеренно высокий уровень мотивации к избеганию неудач, защите  Км = "},
    {0.625, u"Слишком высокий уровень мотивации Км = ",
     u"Слишком высокий уровень мотивации к избеганию неудач, защите Км = "},
}};

namespace {

// Each column with the test that writes it, its precision and its label. The labels are the scale names the
// program's texts use (MMPI as the portrait screen names the scale).
#define EVRIMO_COL(name, test, single, label)                                                                          \
    ScoreColumn                                                                                                        \
    {                                                                                                                  \
        Sc::name, #name, Tst::test, single, label                                                                      \
    }
// clang-format off
constexpr std::array<ScoreColumn, kScoreCount> kColumns{{
    EVRIMO_COL(KeE, Keirsey, false, u"Экстраверсия (E)"),
    EVRIMO_COL(KeI, Keirsey, false, u"Интроверсия (I)"),
    EVRIMO_COL(KeS, Keirsey, false, u"Здравомыслие (S)"),
    EVRIMO_COL(KeN, Keirsey, false, u"Интуиция (N)"),
    EVRIMO_COL(KeT, Keirsey, false, u"Думание (T)"),
    EVRIMO_COL(KeF, Keirsey, false, u"Чувствование (F)"),
    EVRIMO_COL(KeJ, Keirsey, false, u"Рассудительность (J)"),
    EVRIMO_COL(KeP, Keirsey, false, u"Импульсивность (P)"),
    EVRIMO_COL(Meh, Mehrabian32, false, u"Мотивация"),
    EVRIMO_COL(AzE, Eysenck, false, u"Экстраверсия"),
    EVRIMO_COL(AzN, Eysenck, false, u"Нейротизм"),
    EVRIMO_COL(SPS, Spielberger, false, u"Ситуативная тревожность"),
    EVRIMO_COL(SpL, Spielberger, true, u"Личностная тревожность"),
    EVRIMO_COL(MMA, Mmpi, false, u"cтрах, неспособность к адаптации"),
    EVRIMO_COL(MMAc, Mmpi, false, u"способность к обучению"),
    EVRIMO_COL(MMCa, Mmpi, false, u"учебные достижения"),
    EVRIMO_COL(MMAg, Mmpi, false, u"зрелость"),
    EVRIMO_COL(MMAp, Mmpi, false, u"приспособляемость к норме"),
    EVRIMO_COL(MMAr, Mmpi, false, u"реактивная тревожность"),
    EVRIMO_COL(MMCn, Mmpi, false, u"контроль"),
    EVRIMO_COL(MMCp, Mmpi, true, u"cоперничество"),
    EVRIMO_COL(MMCs, Mmpi, false, u"адекватная личность"),
    EVRIMO_COL(MMD, Mmpi, false, u"депрессия"),
    EVRIMO_COL(MMD2, Mmpi, false, u"психомоторная заторможенность"),
    EVRIMO_COL(MMDo, Mmpi, false, u"доминирование"),
    EVRIMO_COL(MMDy, Mmpi, false, u"зависимость, несамостоятельность"),
    EVRIMO_COL(MMEm, Mmpi, false, u"эмоциональная незрелость"),
    EVRIMO_COL(MMEs, Mmpi, false, u"сила Эго"),
    EVRIMO_COL(MMEt, Mmpi, true, u"этноцентризм"),
    EVRIMO_COL(MMF, Mmpi, false, u"тенденция давать редкие ответы"),
    EVRIMO_COL(MMHL, Mmpi, false, u"сосредоточенность на здоровье"),
    EVRIMO_COL(MMHo, Mmpi, false, u"враждебность"),
    EVRIMO_COL(MMHs, Mmpi, false, u"ипохондрия"),
    EVRIMO_COL(MMHy, Mmpi, false, u"чистая истерия"),
    EVRIMO_COL(MMHy2, Mmpi, false, u"потребность в эмоциях"),
    EVRIMO_COL(MMHY5, Mmpi, false, u"подавленная агрессия"),
    EVRIMO_COL(MMIe, Mmpi, true, u"интеллектуальная эффективность"),
    EVRIMO_COL(MMIn, Mmpi, false, u"плохое внутреннее приспособление"),
    EVRIMO_COL(MMIm, Mmpi, false, u"импульсивность"),
    EVRIMO_COL(MMIq, Mmpi, false, u"уровень интеллекта"),
    EVRIMO_COL(MMLp, Mmpi, false, u"лидерство"),
    EVRIMO_COL(MMMp, Mmpi, false, u"позитивная симуляция"),
    EVRIMO_COL(MMN, Mmpi, true, u"нормальность"),
    EVRIMO_COL(Le1, Leonhard, false, u"демонстративный"),
    EVRIMO_COL(Le2, Leonhard, false, u"педантичный"),
    EVRIMO_COL(Le3, Leonhard, false, u"ригидный"),
    EVRIMO_COL(Le4, Leonhard, false, u"возбудимый"),
    EVRIMO_COL(Le5, Leonhard, false, u"гипертемичный"),
    EVRIMO_COL(Le6, Leonhard, false, u"дистимический"),
    EVRIMO_COL(Le7, Leonhard, false, u"сензитивный"),
    EVRIMO_COL(Le8, Leonhard, false, u"циклотимический"),
    EVRIMO_COL(Le9, Leonhard, false, u"аффективно-экзальтированный"),
    EVRIMO_COL(Le10, Leonhard, true, u"эмотивный"),
    EVRIMO_COL(PoAl, Potemkina, false, u"на альтруизм"),
    EVRIMO_COL(PoEg, Potemkina, false, u"на эгоизм"),
    EVRIMO_COL(PoPr, Potemkina, false, u"на процесс"),
    EVRIMO_COL(PoRe, Potemkina, false, u"на результат"),
    EVRIMO_COL(PoSv, Potemkina, false, u"на свободу"),
    EVRIMO_COL(PoVl, Potemkina, false, u"на власть"),
    EVRIMO_COL(PoTr, Potemkina, false, u"на труд"),
    EVRIMO_COL(PoDe, Potemkina, true, u"на деньги"),
    EVRIMO_COL(ElMu, EhlersSuccess, false, u"Мотивация к успеху"),
    EVRIMO_COL(ElIn, EhlersFailure, false, u"Мотивация к избеганию неудач"),
    EVRIMO_COL(StrV, Strelau, false, u"сила процессов возбуждения"),
    EVRIMO_COL(StrT, Strelau, false, u"сила процессов торможения"),
    EVRIMO_COL(StrP, Strelau, true, u"подвижность нервных процессов"),
    EVRIMO_COL(KLMD, Cattell, false, u"адекватность самооценки"),
    EVRIMO_COL(KLA, Cattell, false, u"общительность"),
    EVRIMO_COL(KLB, Cattell, false, u"интеллект"),
    EVRIMO_COL(KLC, Cattell, false, u"эмоциональная устойчивость"),
    EVRIMO_COL(KLE, Cattell, false, u"доминантность"),
    EVRIMO_COL(KLF, Cattell, false, u"экспрессивность"),
    EVRIMO_COL(KLG, Cattell, false, u"нормативность поведения"),
    EVRIMO_COL(KLH, Cattell, false, u"смелость"),
    EVRIMO_COL(KLI, Cattell, true, u"чувствительность"),
    EVRIMO_COL(KLL, Cattell, false, u"подозрительность"),
    EVRIMO_COL(KLM, Cattell, false, u"развитое воображение"),
    EVRIMO_COL(KLN, Cattell, false, u"дипломатичность"),
    EVRIMO_COL(KLO, Cattell, false, u"уверенность в себе"),
    EVRIMO_COL(KLQ1, Cattell, false, u"радикализм"),
    EVRIMO_COL(KLQ2, Cattell, false, u"нонконформизм"),
    EVRIMO_COL(KLQ3, Cattell, false, u"высокий самоконтроль"),
    EVRIMO_COL(KLQ4, Cattell, true, u"напряженность"),
}};
// clang-format on
#undef EVRIMO_COL

// scoreColumn indexes kColumns by id, so each entry's id must equal its position. The
// static_assert below stops the build if an entry is moved.
constexpr bool columnsInOrder()
{
    for (int i = 0; i < kScoreCount; ++i)
        if (static_cast<int>(kColumns[i].id) != i)
            return false;
    return true;
}
static_assert(columnsInOrder());

// Holds ids 0..kScoreCount-1 at the same positions as kColumns, so scoresOfTest can return a slice
// of this array directly.
constexpr std::array<Sc, kScoreCount> makeIds()
{
    std::array<Sc, kScoreCount> ids{};
    for (int i = 0; i < kScoreCount; ++i)
        ids[i] = static_cast<Sc>(i);
    return ids;
}
// Static storage, so the spans that scoresOfTest returns into it remain valid for the whole
// program.
constexpr std::array<Sc, kScoreCount> kIds = makeIds();

// The columns of a test follow one another; the second Mehrabian form writes the column of the first.
constexpr Tst columnOwner(Tst test)
{
    // With this mapping, scoresOfTest(Mehrabian30) returns the single Meh column.
    return test == Tst::Mehrabian30 ? Tst::Mehrabian32 : test;
}

// The interpretation bounds of each test, lowest first.
constexpr std::array kMehrabianBounds{kMehrabianAvoidanceUpTo, kMehrabianLowUpTo, kMehrabianHighFrom,
                                      kMehrabianSuccessFrom};
constexpr std::array kEysenckBounds{kEysenckSplit};
constexpr std::array kSpielbergerBounds{kAnxietyHighFrom};
constexpr std::array kPronouncedBounds{kPronouncedAbove};
constexpr std::array kStrelauBounds{kStrelauHighAbove};
// Band 0 starts at 0.0 and is not listed, so this array holds only the three bounds above it:
// 0.28, 0.5 and 0.625.
constexpr std::array kEhlersBounds{kEhlersBands[1].from, kEhlersBands[2].from, kEhlersBands[3].from};

// instrument() reads entry numTstOf(test) - 1, so the entries must stay in test-number order, from
// 1 to kTestCount. The two Mehrabian forms differ in their routines and item counts but share
// their texts and bounds.
constexpr std::array<Instrument, kTestCount> kInstruments{{
    {Tst::Keirsey,
     u"Кейрси",
     70,
     2,
     2,
     false,
     {ScoreKeirsey, nullptr},
     {"ScoreKeirsey", nullptr},
     1,
     {},
     std::nullopt,
     u"        ТЕСТ КЕЙРСИ :  ",
     u"   Тест Кейрси - не пройден.",
     u"Психологический портрет (по Кейрси)"},
    {Tst::Mehrabian32,
     u"Мехрабина",
     32,
     7,
     7,
     true,
     {ScoreMehrabian32, nullptr},
     {"ScoreMehrabian32", nullptr},
     1,
     kMehrabianBounds,
     std::nullopt,
     u"        ТЕСТ МЕХРАБИНА :  ",
     u"   ТЕСТ МЕХРАБИНА - не пройден.",
     u"Мотивация (по Мехрабину)"},
    {Tst::Mehrabian30,
     u"Мехрабина",
     30,
     7,
     7,
     true,
     {ScoreMehrabian30, nullptr},
     {"ScoreMehrabian30", nullptr},
     1,
     kMehrabianBounds,
     std::nullopt,
     u"        ТЕСТ МЕХРАБИНА :  ",
     u"   ТЕСТ МЕХРАБИНА - не пройден.",
     u"Мотивация (по Мехрабину)"},
    {Tst::Eysenck,
     u"Айзенка",
     57,
     2,
     2,
     false,
     {ScoreEysenck, nullptr},
     {"ScoreEysenck", nullptr},
     1,
     kEysenckBounds,
     5,
     u"        ТЕСТ АЙЗЕНКА :  ",
     u"   ТЕСТ АЙЗЕНКА - не пройден.",
     u"Психологический тип (по Айзенку)"},
    {Tst::Spielberger,
     u"Спилбергера",
     40,
     4,
     4,
     true,
     {ScoreSpielberger, nullptr},
     {"ScoreSpielberger", nullptr},
     1,
     kSpielbergerBounds,
     std::nullopt,
     u"        ТЕСТ СПИЛБЕРГЕРА :  ",
     u"   ТЕСТ СПИЛБЕРГЕРА - не пройден.",
     u"Тревожность (по Спилбергеру)"},
    {Tst::Mmpi,
     u"MMPI",
     kMmpiItems,
     2,
     2,
     false,
     {ScoreMMPI1, ScoreMMPI2},
     {"ScoreMMPI1", "ScoreMMPI2"},
     kMmpiKeyVersion,
     {},
     std::nullopt,
     u"        ТЕСТ MMPI :  ",
     u"   ТЕСТ MMPI - не пройден.",
     u"Факторы личности (по MMPI)"},
    {Tst::Leonhard,
     u"Леонгарда",
     88,
     2,
     2,
     false,
     {ScoreLeonhard, nullptr},
     {"ScoreLeonhard", nullptr},
     1,
     kPronouncedBounds,
     std::nullopt,
     u"        ТЕСТ ЛЕОНГАРДА :  ",
     u"   ТЕСТ ЛЕОНГАРДА - не пройден.",
     u"Акцентизация характера (по Леонгарду)"},
    {Tst::Potemkina,
     u"Потемкиной",
     80,
     2,
     1,
     false,
     {ScorePotemkina, nullptr},
     {"ScorePotemkina", nullptr},
     1,
     kPronouncedBounds,
     std::nullopt,
     u"        ТЕСТ ПОТЕМКИНОЙ :  ",
     u"   ТЕСТ ПОТЕМКИНОЙ - не пройден.",
     u"Социально-психологические установки личности в мотивационно-потребностной сфере (по Потемкиной)"},
    {Tst::EhlersSuccess,
     u"Элерса (МУ)",
     41,
     2,
     2,
     false,
     {ScoreEhlersMu, nullptr},
     {"ScoreEhlersMu", nullptr},
     1,
     kEhlersBounds,
     std::nullopt,
     u"        ТЕСТ ЭЛЛЕРСА (MУ) :  ",
     u"   ТЕСТ ЭЛЛЕРСА (МУ) - не пройден.",
     u"Мотивация (по Элерсу) на достижение успеха и избегания неудач"},
    {Tst::EhlersFailure,
     u"Элерса (ИН)",
     30,
     3,
     3,
     false,
     {ScoreEhlersIn, nullptr},
     {"ScoreEhlersIn", nullptr},
     1,
     kEhlersBounds,
     std::nullopt,
     u"        ТЕСТ ЭЛЛЕРСА (ИН) :  ",
     u"   ТЕСТ ЭЛЛЕРСА (ИН) - не пройден.",
     u"Мотивация (по Элерсу) на достижение успеха и избегания неудач"},
    {Tst::Strelau,
     u"Стреляу",
     134,
     3,
     3,
     false,
     {ScoreStrelau, nullptr},
     {"ScoreStrelau", nullptr},
     1,
     kStrelauBounds,
     std::nullopt,
     u"        ТЕСТ СТРЕЛЯУ: ",
     u"   ТЕСТ СТРЕЛЯУ - не пройден.",
     u"Процессы возбуждения и торможения по Стреляу"},
    {Tst::Cattell,
     u"Кеттела",
     105,
     3,
     3,
     false,
     {ScoreCattell, nullptr},
     {"ScoreCattell", nullptr},
     1,
     {},
     std::nullopt,
     u"        ТЕСТ КЕТТЕЛА :  ",
     u"   ТЕСТ КЕТТЕЛА - не пройден.",
     u"Черты личности (по Кеттелу)"},
}};

// The four entries cover all four combinations of the two flags, so temperamentOf always finds a
// match.
constexpr std::array<Temperament, 4> kTemperaments{{
    {false, false, u"Флегматик", u"пассивный, осмотрительный, рассудительный, управляемый, ровный, спокойный"},
    {true, false, u"Сангвиник", u"общительный, контактный, разговорчивый, отзывчивый, жизнерадостный, оптимист"},
    {false, true, u"Меланхолик", u"легко расстраивающийся, пессимистический, сдержанный, необщительный, ровный"},
    {true, true, u"Холерик", u"чувствительный, беспокойный, возбудимый, изменчивый, оптимистичный, активный"},
}};

// The opposite poles of the bipolar Cattell factors.
constexpr std::array<std::pair<Sc, QStringView>, 15> kCattellOpposites{{
    {Sc::KLA, u"замкнутость"},
    {Sc::KLC, u"неустойчивость"},
    {Sc::KLE, u"подчиненность"},
    {Sc::KLF, u"сдержанность"},
    {Sc::KLG, u"подверженность чувствам"},
    {Sc::KLH, u"робость"},
    {Sc::KLI, u"жесткость"},
    {Sc::KLL, u"доверчивость"},
    {Sc::KLM, u"практичность"},
    {Sc::KLN, u"прямолинейность"},
    {Sc::KLO, u"тревожность"},
    {Sc::KLQ1, u"консерватизм"},
    {Sc::KLQ2, u"конформизм"},
    {Sc::KLQ3, u"низкий самоконтроль"},
    {Sc::KLQ4, u"расслабленность"},
}};

} // namespace

// Zero, negative numbers and numbers above kTestCount give nullopt. Numbers in range are cast
// directly, which relies on Tst being numbered 1..kTestCount.
std::optional<Tst> testOfNumber(int numTst)
{
    if (numTst < 1 || numTst > kTestCount)
        return std::nullopt;
    return static_cast<Tst>(numTst);
}

std::span<const ScoreColumn> scoreColumns()
{
    return kColumns;
}

// Indexing by id relies on the order that columnsInOrder enforces.
const ScoreColumn &scoreColumn(Sc id)
{
    return kColumns[static_cast<int>(id)];
}

// The search is linear and ignores case, so "kle" finds KLE. The first column whose name matches
// is returned; an unknown name gives nullopt.
std::optional<Sc> scoreByName(QStringView name)
{
    for (const auto &c : kColumns)
        if (name.compare(QLatin1StringView(c.name), Qt::CaseInsensitive) == 0)
            return c.id;
    return std::nullopt;
}

// This relies on each test's columns lying next to each other in kColumns. For Spielberger, SPS
// and SpL sit at 11 and 12, giving subspan(11, 2). A test with no columns ends with first == end
// == kScoreCount and gives an empty span.
std::span<const Sc> scoresOfTest(Tst test)
{
    const Tst owner = columnOwner(test);
    int first = 0;
    while (first < kScoreCount && kColumns[first].test != owner)
        ++first;
    int end = first;
    while (end < kScoreCount && kColumns[end].test == owner)
        ++end;
    return std::span<const Sc>(kIds).subspan(first, end - first);
}

std::span<const Instrument> instruments()
{
    return kInstruments;
}

const Instrument &instrument(Tst test)
{
    return kInstruments[numTstOf(test) - 1];
}

// Gives nullptr for a number that testOfNumber rejects.
const Instrument *instrumentOf(int numTst)
{
    const auto test = testOfNumber(numTst);
    return test ? &instrument(*test) : nullptr;
}

bool shownVariantCount(int kolVar)
{
    return std::find(kShownVariantCounts.begin(), kShownVariantCounts.end(), kolVar) != kShownVariantCounts.end();
}

// The last count is joined with " или " and the others with commas; for counts {2, 3, 4} the text
// would be "2, 3 или 4".
QString shownVariantCountsText()
{
    QStringList counts;
    for (int k : kShownVariantCounts)
        counts << QString::number(k);
    const QString last = counts.takeLast();
    return counts.join(QStringLiteral(", ")) + QStringLiteral(" или ") + last;
}

// This relies on the label ending in "(X)". "Экстраверсия (E)" gives 'E'. Only the Keirsey labels
// have this form.
QChar keirseyLetter(Sc pole)
{
    const QStringView label = scoreColumn(pole).label;
    return label.at(label.size() - 2);
}

// A value at or above the success bound gets the success text, and one at or below the avoidance
// bound gets the avoidance text. Values between the two give an empty text.
QString mehrabianOrientation(double meh)
{
    if (meh >= kMehrabianSuccessFrom)
        return QStringLiteral(" - ориентация на успех.");
    if (meh <= kMehrabianAvoidanceUpTo)
        return QStringLiteral(" - избегание неудач.");
    return {};
}

// A value exactly at kEysenckSplit counts as high.
const Temperament &temperamentOf(double e, double n)
{
    const Temperament *found = &kTemperaments.front();
    for (const Temperament &t : kTemperaments)
        if (t.highE == (e >= kEysenckSplit) && t.highN == (n >= kEysenckSplit))
            found = &t;
    return *found;
}

// When both values sit exactly on the split, temperamentOf still returns Холерик (both high), so
// callers need this check to tell that case apart.
bool temperamentUndetermined(double e, double n)
{
    return e == kEysenckSplit && n == kEysenckSplit;
}

// A value below 0.0 also falls in band 0. A value of 0.6 gives band 2, and 0.625 gives band 3.
int ehlersBandOf(double value)
{
    int band = 0;
    for (int b = 0; b < kEhlersBandCount; ++b)
        if (value >= kEhlersBands[b].from)
            band = b;
    return band;
}

// Only the first UTF-16 unit is uppercased, and an empty label stays empty.
QString capitalised(QStringView label)
{
    QString text = label.toString();
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Only KLO gets a trailing blank; every other label is returned unchanged.
QString cattellPole(Sc factor)
{
    QString name = scoreColumn(factor).label.toString();
    if (factor == Sc::KLO)
        name += QLatin1Char(' ');
    return name;
}

// Factors that have no opposite pole, such as KLMD and KLB, get an empty view.
QStringView cattellOpposite(Sc factor)
{
    for (const auto &[f, opposite] : kCattellOpposites)
        if (f == factor)
            return opposite;
    return {};
}

QString mmpiLeadIn(int index, QStringView name)
{
    // The scale In stands one blank further right than the others.
    const MmpiScale &scale = MmpiKey[static_cast<std::size_t>(index)];
    // Scale 0 opens with a single blank, and every later scale opens with ";   ". The result has
    // the form lead, code, " : ", name, " - ".
    QString lead = index == 0 ? QStringLiteral(" ") : QStringLiteral(";   ");
    if (scale.value == Sc::MMIn)
        lead += QLatin1Char(' ');
    return lead + QLatin1StringView(scale.code) + QStringLiteral(" : ") + name.toString() + QStringLiteral(" - ");
}
