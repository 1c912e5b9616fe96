// Interpretation of every test's scores as the captions and texts of the portrait screen.
#include "Portrait.h"

#include "KeirseyContent.h"
#include "PrintedPortrait.h"
#include "ProfileCharts.h"
#include "base/NumberFormat.h"
#include "scoring/Instruments.h"
#include "scoring/MmpiKey.h"

#include <array>
#include <span>

namespace {

// The box text of every untaken test; the Ehlers box uses its own plural wording instead.
const QString kNotTaken = QStringLiteral("Тест не пройден");

// A value in the result-text form, in the precision of its column.
QString num(const ScoreSet &s, Sc id)
{
    // A column marked single is read with s.f as float, any other with s.d as double, so the
    // digits printed follow the precision the column declares.
    return scoreColumn(id).single ? fmtNum(s.f(id)) : fmtNum(s.d(id));
}

// The opposite pole of a bipolar factor, 1 - v, computed in the value's own precision.
QString complement(const ScoreSet &s, Sc id)
{
    // The subtraction is done in the same type the value is read in, so a single column's
    // complement is formed in float before it is formatted.
    return scoreColumn(id).single ? fmtNum(1.0f - s.f(id)) : fmtNum(1.0 - s.d(id));
}

// A scale and the description the screen gives it.
struct Piece {
    // A UTF-16 literal that lives as long as the program; it is turned into a QString with
    // fromUtf16 each time a text is built.
    const char16_t *text;
    // The scale whose label comes before the description and whose value comes after it.
    Sc value;
};

// A scale's label with the value after it: "Нейротизм = .5".
QString labelled(const ScoreSet &s, Sc id)
{
    return scoreColumn(id).label.toString() + QStringLiteral(" = ") + num(s, id);
}

// Fills only the Keirsey fields; a taken test hands the rest to ShowKeirsey, which the screen also
// calls again later.
void fillKeirsey(PortraitTexts &t, const ScoreSet &s)
{
    // Kept in the texts because nextBehaviourPage checks it before it turns a page.
    t.keirseyTaken = s.isTaken(Tst::Keirsey);
    // The pole boxes and the behaviour heading and text are not cleared here; in a fresh
    // PortraitTexts from FillPortrait they are still empty.
    if (!t.keirseyTaken) {
        t.keirseyText = kNotTaken;
        t.keirseyCaption.clear();
        t.behaviourCaption.clear();
        t.pole1Caption.clear();
        t.pole2Caption.clear();
        t.pole3Caption.clear();
        t.pole4Caption.clear();
        return;
    }
    // The page is reset to 1 before ShowKeirsey so that the behaviour frame opens on its first
    // page for the new type code.
    t.KeType = keTypeOf(s);
    t.KePage = 1;
    ShowKeirsey(t);
}

void fillMehrabian(PortraitTexts &t, const ScoreSet &s)
{
    if (!s.isTaken(Tst::Mehrabian32)) {
        t.mehrabianText = kNotTaken;
        t.mehrabianCaption.clear();
        return;
    }
    // Both thresholds are inclusive at their own end: a value equal to kMehrabianLowUpTo reads as
    // low, one equal to kMehrabianHighFrom reads as high, and only values strictly between them
    // read as middle.
    const double meh = s.d(Sc::Meh);
    t.mehrabianCaption = labelled(s, Sc::Meh);
    if (meh <= kMehrabianLowUpTo)
        t.mehrabianText = QStringLiteral("Мотивация низкая, на избегание неудач");
    else if (meh < kMehrabianHighFrom)
        t.mehrabianText = QStringLiteral("Мотивация средняя");
    else
        t.mehrabianText = QStringLiteral("Мотивация высокая, на достижение успеха");
}

void fillEysenck(PortraitTexts &t, const ScoreSet &s)
{
    if (!s.isTaken(Tst::Eysenck)) {
        t.eysenckText = kNotTaken;
        t.eysenckCaption.clear();
        return;
    }
    // The caption carries both scales with their labels and values in brackets after the fixed
    // heading.
    t.eysenckCaption = QStringLiteral("Психологический тип (") + labelled(s, Sc::AzE) + QStringLiteral(" ") +
                       labelled(s, Sc::AzN) + QStringLiteral(")");
    // Both values at the split name a type here too.
    const Temperament &type = temperamentOf(s.d(Sc::AzE), s.d(Sc::AzN));
    // The type's name, then ": ", then its list of traits.
    t.eysenckText = type.name.toString() + QStringLiteral(": ") + type.traits.toString();
}

void fillSpielberger(PortraitTexts &t, const ScoreSet &s)
{
    if (!s.isTaken(Tst::Spielberger)) {
        t.spielbergerText = kNotTaken;
        t.spielbergerCaption.clear();
        return;
    }
    // Unlike the other captions, the two scale names are written out here and only the values come
    // from num.
    t.spielbergerCaption = QStringLiteral("Тревожность (Ситуативная = ") + num(s, Sc::SPS) +
                           QStringLiteral(" Личностная = ") + num(s, Sc::SpL) + QStringLiteral(")");
    // The situational value is compared as a double, while the personal one is read as float
    // against the threshold cast to float, so each side of a comparison has the same precision; a
    // value equal to the threshold reads as high.
    t.spielbergerText =
        (s.d(Sc::SPS) >= kAnxietyHighFrom ? QStringLiteral("Ситуативная тревожность высокая, ")
                                          : QStringLiteral("Ситуативная тревожность низкая, ")) +
        (s.f(Sc::SpL) >= static_cast<float>(kAnxietyHighFrom) ? QStringLiteral("личностная тревожность высокая, ")
                                                              : QStringLiteral("личностная  тревожность низкая, "));
}

void fillLeonhard(PortraitTexts &t, const ScoreSet &s)
{
    // Only the text is set; the Leonhard caption keeps the default PortraitTexts gives it.
    if (!s.isTaken(Tst::Leonhard)) {
        t.leonhardText = kNotTaken;
        return;
    }
    // Each type under its label with a description; the first name stands a blank further from its description
    // and the description of Le5 a blank further from its dash.
    static constexpr std::array<Piece, 10> traits{{
        {u"стремление выделяться, быть на виду, в центре внимания, жить сегодняшним днем, "
         u"отличаться импульсивностью",
         Sc::Le1},
        {u"сверхточность, стремление соблюдать порядок всегда и во всем, требует того же от других, "
         u"особая добросовестность",
         Sc::Le2},
        {u"сила и постоянство чувств, повышенное чувство собственного достоинства, ревность, "
         u"неспособность простить обиду",
         Sc::Le3},
        {u"повышенная импульсивность, действие под влиянием эмоций, не всегда помнит об "
         u"обязательствах и долгах",
         Sc::Le4},
        {u"хорошее настроение и оптимизм, высокая активность и предприимчивость, общительность, "
         u"обаяние, непоседливость",
         Sc::Le5},
        {u"пониженный фон настроения, пессимизм, равнодушие к окружающему миру, отсутствие "
         u"активности",
         Sc::Le6},
        {u"склонность преувеличивать трудности жизни, искать одобрение у окружающих, неуверенность "
         u"в себе, впечатлительность, чувствительность",
         Sc::Le7},
        {u"быстрая смена настроений, пессимизма и оптимизма, активности и равнодушия, "
         u"общительности и замкнутости",
         Sc::Le8},
        {u"легкий переход от восторга к печали и обратно, бурное проявление восторга "
         u"и печали",
         Sc::Le9},
        {u"особая впечатлительность и чувствительность, особенно по отношению других к себе, "
         u"чувствует красоту природы и искусства",
         Sc::Le10},
    }};
    // Each piece becomes "label (description) - value", and pieces after the first are joined with
    // "; ". The first is picked by its value being Le1, so Le1 has to stay first in the table.
    QString text;
    for (const Piece &p : traits) {
        const QString name = scoreColumn(p.value).label.toString();
        text += p.value == Sc::Le1 ? capitalised(name) + QStringLiteral(" ") : QStringLiteral("; ") + name;
        text += QStringLiteral(" (") + QString::fromUtf16(p.text) + QStringLiteral(")");
        text += (p.value == Sc::Le5 ? QStringLiteral("  - ") : QStringLiteral(" - ")) + num(s, p.value);
    }
    // The closing sentence follows the last value after ". ".
    t.leonhardText = text + QStringLiteral(". ") + kPronouncedSentence.toString();
}

void fillPotemkina(PortraitTexts &t, const ScoreSet &s)
{
    if (!s.isTaken(Tst::Potemkina)) {
        t.potemkinaText = kNotTaken;
        return;
    }
    // Each orientation under its label with a description, in an order of the screen's own.
    static constexpr std::array<Piece, 8> traits{{
        {u"менее задумываются над достижением результата, часто опаздывают со сдачей "
         u"работы, ими больше движет интерес к делу, негативное отношение к рутинной работе",
         Sc::PoPr},
        {u"надежны в работе, достигают результата вопреки суете, помехам, неудачам", Sc::PoRe},
        {u"работают часто в ущерб себе, о таких стоит позаботиться, наиболее ценная "
         u"общественная мотивация, отличает зрелость человека",
         Sc::PoAl},
        {u"небольшая доля разумного эгоизма не может повредить человеку, вредит его "
         u"отсутствие, особенно у интеллигентных людей",
         Sc::PoEg},
        {u"используют все время, чтобы что-нибудь делать, труд им приносит больше радости, "
         u"чем какие-то иные занятия",
         Sc::PoTr},
        {u"главная ценность - это свобода, очень часто сочетается с ориентацией на труд, "
         u"реже с ориентацией на деньги",
         Sc::PoSv},
        {u"более свойственная мужчинам, чаще производственникам, хотя бывают "
         u"исключения",
         Sc::PoVl},
        {u"обычно бывает ярко выраженной, когда деньги есть или их нет", Sc::PoDe},
    }};
    QString text;
    for (const Piece &p : traits) {
        // The first entry is found by comparing values with the table's front, which needs each
        // scale to appear once; it gets the capitalised lead-in, and every later one gets "; " and
        // the lower-case word.
        text += p.value == traits.front().value ? QStringLiteral("Ориентация ") : QStringLiteral("; ориентация ");
        // Each orientation reads "label (description) - value".
        text += scoreColumn(p.value).label.toString() + QStringLiteral(" (") + QString::fromUtf16(p.text) +
                QStringLiteral(") - ") + num(s, p.value);
    }
    t.potemkinaText = text;
}

void fillEhlers(PortraitTexts &t, const ScoreSet &s)
{
    // The two Ehlers tests share one box: it shows whatever either of them gave.
    if (!s[Sc::ElMu].isPositive() && !s[Sc::ElIn].isPositive()) {
        t.ehlersText = QStringLiteral("Тесты не пройдены");
        return;
    }
    // The success value is always written once the box is filled, even when only the failure scale
    // is positive.
    t.ehlersText = QStringLiteral("К-т мотивации на достижение успеха = ") + num(s, Sc::ElMu);
    // The failure value is appended only when it is positive.
    if (s[Sc::ElIn].isPositive())
        t.ehlersText += QStringLiteral("; К-т мотивации на избегание неудач, защиту = ") + num(s, Sc::ElIn);
}

void fillStrelau(PortraitTexts &t, const ScoreSet &s)
{
    if (!s.isTaken(Tst::Strelau)) {
        t.strelauText = kNotTaken;
        return;
    }
    // The scales as the result text lists them, without its closing remark.
    t.strelauText = capitalised(scoreColumn(Sc::StrV).label) + QStringLiteral(" - ") + num(s, Sc::StrV);
    for (Sc id : {Sc::StrT, Sc::StrP})
        t.strelauText += QStringLiteral(";  ") + scoreColumn(id).label.toString() + QStringLiteral(" - ") + num(s, id);
}

void fillCattell(PortraitTexts &t, const ScoreSet &s)
{
    if (!s.isTaken(Tst::Cattell)) {
        t.cattellText = kNotTaken;
        return;
    }
    // One bipolar row: the lead-in, the pole and its value, the opposite pole and 1 - v, the close. A pole that
    // opens a group is capitalised.
    const auto bipolar = [&s](const QString &lead, Sc id, const QString &close, bool opensGroup = false) -> QString {
        // Only a row that opens a group has its pole capitalised; the opposite pole is written as
        // cattellOpposite gives it.
        const QString pole = opensGroup ? capitalised(cattellPole(id)) : cattellPole(id);
        // For a value of 0.7 the row shows the pole with 0.7 and, in brackets, the opposite pole
        // with 0.3 taken from complement.
        return lead + pole + QStringLiteral(" - ") + num(s, id) + QStringLiteral(" (") +
               cattellOpposite(id).toString() + QStringLiteral(" - ") + complement(s, id) + close;
    };
    const QString gap = QStringLiteral(" ");
    const QString next = QStringLiteral("); ");
    QString k;
    // KLB is written on its own with no opposite pole or complement and ends with "; ".
    k += QStringLiteral(" 1. ИНТЕЛЛЕКТУАЛЬНЫЕ ОСОБЕННОСТИ: ") + capitalised(cattellPole(Sc::KLB)) +
         QStringLiteral(" - ") + num(s, Sc::KLB) + QStringLiteral("; ");
    k += bipolar(gap, Sc::KLM, next);
    // ")." closes the last row of the first group; each group's final row closes this way.
    k += bipolar(gap, Sc::KLQ1, QStringLiteral(")."));
    k += bipolar(QStringLiteral(" 2. ЭМОЦИОНАЛЬНО-ВОЛЕВЫЕ ОСОБЕННОСТИ:  "), Sc::KLC, next, true);
    k += bipolar(gap, Sc::KLG, next);
    k += bipolar(gap, Sc::KLI, next);
    k += bipolar(gap, Sc::KLO, next);
    k += bipolar(gap, Sc::KLQ3, next);
    k += bipolar(gap, Sc::KLQ4, QStringLiteral(")."));
    k += bipolar(QStringLiteral(" 3. КОММУНИКАТИВНЫЕ СВОЙСТВА  И ОСОБЕННОСТИ МЕЖЛИЧНОСТНОГО ВЗАИМОДЕЙСТВИЯ: "), Sc::KLA,
                 next, true);
    k += bipolar(gap, Sc::KLH, QStringLiteral(");"));
    k += bipolar(gap, Sc::KLF, next);
    k += bipolar(gap, Sc::KLE, next);
    k += bipolar(gap, Sc::KLQ2, next);
    k += bipolar(gap, Sc::KLN, next);
    k += bipolar(gap, Sc::KLL, QStringLiteral("). "));
    // The last item is KLMD's label in upper case with its value, with no opposite pole.
    k += gap + scoreColumn(Sc::KLMD).label.toString().toUpper() + QStringLiteral(" - ") + num(s, Sc::KLMD);
    t.cattellText = k + QStringLiteral(".");
}

void fillMmpi(PortraitTexts &t, const ScoreSet &s)
{
    if (!s.isTaken(Tst::Mmpi)) {
        t.mmpiText = kNotTaken;
        return;
    }
    // The scales in key order, each under its label.
    QString text;
    // Walks the first kMmpiScales entries of MmpiKey by index; the index goes to mmpiLeadIn along
    // with the label, and each lead-in is followed straight by the value.
    for (int i = 0; i < kMmpiScales; ++i) {
        const Sc id = MmpiKey[static_cast<std::size_t>(i)].value;
        text += mmpiLeadIn(i, scoreColumn(id).label) + num(s, id);
    }
    t.mmpiText = text + QStringLiteral(".");
}

// The dimension frames: the text a frame shows for the pole the type code names at its position.
struct PoleText {
    // The pole whose letter and pair decide which frame the text goes to.
    Sc value;
    // The frame's description, a UTF-16 literal that is turned into a QString when it is shown.
    const char16_t *text;
};

// The caption names the pole as its label does, without the letter: "Экстраверсия = ".
QString poleCaption(const ScoreSet &s, Sc id)
{
    const QStringView label = scoreColumn(id).label;
    // Everything before the last " (" is kept, so a label such as "Name (E)" is captioned "Name =
    // " followed by the value.
    return label.left(label.lastIndexOf(u" (")).toString() + QStringLiteral(" = ") + num(s, id);
}

// Two entries for each Keirsey pair; ShowKeDimensions matches them by pair and letter, not by
// their place in this table.
constexpr std::array<PoleText, 8> kPoleTexts{{
    {Sc::KeE, u"Общительность, социализированность, общение, взаимодействие, широта взглядов, интерес к событиям"},
    {Sc::KeI, u"Замкнутость, концентрация, собранность, глубина, основательность, сохранение энергии, интерес к внутр. "
              u"реакциям"},
    {Sc::KeS, u"Опыт, прошлое, реалист, практичность, здравый смысл"},
    {Sc::KeN, u"Предчувствия, будущее, умозрительность, изобретательность, просчёт вариантов событий"},
    {Sc::KeF, u"Социальные ценности, оправдывающие обстоятельства, умение убедить, гуманность, симпатия"},
    {Sc::KeT, u"Целесообразность, благоразумие, законы, твёрдость, справедливость, анализ"},
    {Sc::KeJ, u"Принять и фиксировать решение, планировать вперёд, всё в срок, намечать промежуточные цели"},
    {Sc::KeP, u"Собрать данные, мобильность, подвижность, изменчивость, поживём - увидим, приспособление к событиям"},
}};

} // namespace

QString keTypeOf(const ScoreSet &s)
{
    // Scoring leaves the losing pole of each pair at 0, so a pair with a partner above 0 names the partner;
    // a pair of zeros (equal counts) takes the first letter.
    QString code;
    // With first = 4 and second = 0 the first letter is taken; with 0 and 3 the second; with 0 and
    // 0 the first; a negative first value always gives the second letter.
    for (const KeirseyPair &pair : kKeirseyPairs)
        code += keirseyLetter(s.d(pair.first) >= 0 && s.d(pair.second) == 0 ? pair.first : pair.second);
    return code;
}

PortraitTexts FillPortrait(const ScoreSet &s)
{
    PortraitTexts t;
    // A copy of the scores is kept so that ShowKeDimensions can build the pole captions later from
    // the texts alone.
    t.scores = s;
    // Each fill writes only its own section's fields, so the order of the calls only decides the
    // order the sections are built in.
    fillKeirsey(t, s);
    fillMehrabian(t, s);
    fillEysenck(t, s);
    fillSpielberger(t, s);
    fillLeonhard(t, s);
    fillPotemkina(t, s);
    fillEhlers(t, s);
    fillStrelau(t, s);
    fillCattell(t, s);
    fillMmpi(t, s);
    // A test whose values lie outside their scales is damage: its box shows the values as they are, not a reading.
    static constexpr std::array<std::pair<Tst, QString PortraitTexts::*>, 11> kBoxOfTest{{
        {Tst::Keirsey, &PortraitTexts::keirseyText},
        {Tst::Mehrabian32, &PortraitTexts::mehrabianText},
        {Tst::Eysenck, &PortraitTexts::eysenckText},
        {Tst::Spielberger, &PortraitTexts::spielbergerText},
        {Tst::Leonhard, &PortraitTexts::leonhardText},
        {Tst::Potemkina, &PortraitTexts::potemkinaText},
        {Tst::EhlersSuccess, &PortraitTexts::ehlersText},
        {Tst::EhlersFailure, &PortraitTexts::ehlersText},
        {Tst::Strelau, &PortraitTexts::strelauText},
        {Tst::Cattell, &PortraitTexts::cattellText},
        {Tst::Mmpi, &PortraitTexts::mmpiText},
    }};
    // This runs after every fill, so a damage message replaces a reading or a not-taken text. Both
    // Ehlers tests point at one box, so when both are damaged the failure test's message, being
    // later, is the one left.
    for (const auto &[test, box] : kBoxOfTest)
        if (const QStringList outside = valuesOutsideScale(s, test); !outside.isEmpty())
            t.*box = QStringLiteral("Тест ") + instrument(test).name + kDamagedSection +
                     outside.join(QStringLiteral("; ")) + QLatin1Char('.');
    return t;
}

void ShowKeirsey(PortraitTexts &t)
{
    // The behaviour caption is written again each time the area is shown.
    t.behaviourCaption = QStringLiteral("Особенности поведения (нажми здесь)");
    // An unknown type code leaves the Keirsey caption and description as they were, while the
    // dimensions and behaviour page are still attempted.
    if (const KeirseyType *type = keirseyType(t.KeType)) {
        t.keirseyCaption = QStringLiteral("Психологический портрет : ") + type->title;
        t.keirseyText = keirseyDescription(*type);
    }
    ShowKeDimensions(t);
    ShowBehaviourPage(t);
}

void ShowKeDimensions(PortraitTexts &t)
{
    // Pointers into the texts let the loop write the frame of each position by its index.
    const std::array<QString *, 4> captions{&t.pole1Caption, &t.pole2Caption, &t.pole3Caption, &t.pole4Caption};
    const std::array<QString *, 4> boxes{&t.pole1Text, &t.pole2Text, &t.pole3Text, &t.pole4Text};
    // Bounded by both the pair count and the code's length, so a short code leaves the later
    // frames as they were.
    for (std::size_t pos = 0; pos < kKeirseyPairs.size() && pos < static_cast<std::size_t>(t.KeType.size()); ++pos) {
        const QChar letter = t.KeType[static_cast<qsizetype>(pos)];
        for (const PoleText &p : kPoleTexts) {
            const KeirseyPair &pair = kKeirseyPairs[pos];
            // An entry is used only when it belongs to this position's pair and its letter equals
            // the code's letter there; if none matches, the frame keeps its earlier caption and
            // text.
            if ((p.value != pair.first && p.value != pair.second) || keirseyLetter(p.value) != letter)
                continue;
            *captions[pos] = poleCaption(t.scores, p.value);
            *boxes[pos] = QString::fromUtf16(p.text);
        }
    }
}

void ShowBehaviourPage(PortraitTexts &t)
{
    const KeirseyType *type = keirseyType(t.KeType);
    // Valid pages run from 1 to kBehaviourPageCount; the initial KePage of 0 and an unknown type
    // both leave the heading and text untouched.
    if (!type || t.KePage < 1 || t.KePage > kBehaviourPageCount)
        return;
    t.behaviourHeading = behaviourHeading(type->group, t.KePage);
    t.behaviourText = behaviourText(type->group, t.KePage);
}

void nextBehaviourPage(PortraitTexts &t)
{
    if (!t.keirseyTaken)
        return;
    // From the last page, kBehaviourPageCount, the count wraps to 1, so the pages cycle without
    // end.
    ++t.KePage;
    if (t.KePage > kBehaviourPageCount)
        t.KePage = 1;
    ShowBehaviourPage(t);
}
