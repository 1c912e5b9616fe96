// Interpretation of every test's scores as the captions and texts of the portrait screen.
#include "Portrait.h"

#include "KeirseyContent.h"
#include "shell/NumberFormat.h"

#include <array>
#include <span>

namespace {

const QString kNotTaken = QStringLiteral("Тест не пройден");

// A value in the result-text form, in the precision of its column.
QString num(const ScoreSet &s, Sc id)
{
    return scoreColumn(id).single ? fmtNum(s.f(id)) : fmtNum(s.d(id));
}

// The opposite pole of a bipolar factor, 1 - v, computed in the value's own precision.
QString complement(const ScoreSet &s, Sc id)
{
    return scoreColumn(id).single ? fmtNum(1.0f - s.f(id)) : fmtNum(1.0 - s.d(id));
}

struct Piece {
    const char16_t *text;
    Sc value;
};

QString joinPieces(const ScoreSet &s, std::span<const Piece> pieces)
{
    QString out;
    for (const Piece &p : pieces)
        out += QString::fromUtf16(p.text) + num(s, p.value);
    return out;
}

void fillKeirsey(PortraitTexts &t, const ScoreSet &s)
{
    t.keirseyTaken = s.isTaken(1);
    if (!t.keirseyTaken) {
        t.txtTt = kNotTaken;
        t.fraPsy.clear();
        t.FraOP.clear();
        t.Fra1.clear();
        t.Fra2.clear();
        t.Fra3.clear();
        t.Fra4.clear();
        return;
    }
    t.KeType = keTypeOf(s);
    t.KePage = 1;
    ShowKeirsey(t);
}

void fillMehrabian(PortraitTexts &t, const ScoreSet &s)
{
    if (!s.isTaken(2)) {
        t.txtMeh = kNotTaken;
        t.fraMeh.clear();
        return;
    }
    const double meh = s.d(Sc::Meh);
    t.fraMeh = QStringLiteral("Мотивация = ") + num(s, Sc::Meh);
    if (meh <= 0.33)
        t.txtMeh = QStringLiteral("Мотивация низкая, на избегание неудач");
    else if (meh < 0.66)
        t.txtMeh = QStringLiteral("Мотивация средняя");
    else
        t.txtMeh = QStringLiteral("Мотивация высокая, на достижение успеха");
}

void fillEysenck(PortraitTexts &t, const ScoreSet &s)
{
    if (!s.isTaken(4)) {
        t.txtAIZ = kNotTaken;
        t.fraAIZ.clear();
        return;
    }
    t.fraAIZ = QStringLiteral("Психологический тип (Экстраверсия = ") + num(s, Sc::AzE) +
               QStringLiteral(" Нейротизм = ") + num(s, Sc::AzN) + QStringLiteral(")");
    // A ratio of exactly one half counts as high.
    const bool extravert = s.d(Sc::AzE) >= 0.5;
    const bool neurotic = s.d(Sc::AzN) >= 0.5;
    if (!extravert && !neurotic)
        t.txtAIZ = QStringLiteral(
            "Флегматик: пассивный, осмотрительный, рассудительный, управляемый, ровный, спокойный");
    else if (!extravert)
        t.txtAIZ = QStringLiteral(
            "Меланхолик: легко расстраивающийся, пессимистический, сдержанный, необщительный, ровный");
    else if (!neurotic)
        t.txtAIZ = QStringLiteral(
            "Сангвиник: общительный, контактный, разговорчивый, отзывчивый, жизнерадостный, оптимист");
    else
        t.txtAIZ = QStringLiteral(
            "Холерик: чувствительный, беспокойный, возбудимый, изменчивый, оптимистичный, активный");
}

void fillSpielberger(PortraitTexts &t, const ScoreSet &s)
{
    if (!s.isTaken(5)) {
        t.txtSPI = kNotTaken;
        t.fraSPI.clear();
        return;
    }
    t.fraSPI = QStringLiteral("Тревожность (Ситуативная = ") + num(s, Sc::SPS) + QStringLiteral(" Личностная = ") +
               num(s, Sc::SpL) + QStringLiteral(")");
    t.txtSPI = (s.d(Sc::SPS) >= 0.5 ? QStringLiteral("Ситуативная тревожность высокая, ")
                                    : QStringLiteral("Ситуативная тревожность низкая, ")) +
               (s.f(Sc::SpL) >= 0.5f ? QStringLiteral("личностная тревожность высокая, ")
                                     : QStringLiteral("личностная  тревожность низкая, "));
}

void fillLeonhard(PortraitTexts &t, const ScoreSet &s)
{
    if (!s.isTaken(7)) {
        t.txtLeo = kNotTaken;
        return;
    }
    static constexpr std::array<Piece, 10> pieces{{
        {u"Демонстративный  (стремление выделяться, быть на виду, в центре внимания, жить сегодняшним днем, "
         u"отличаться импульсивностью) - ",
         Sc::Le1},
        {u"; педантичный (сверхточность, стремление соблюдать порядок всегда и во всем, требует того же от других, "
         u"особая добросовестность) - ",
         Sc::Le2},
        {u"; ригидный (сила и постоянство чувств, повышенное чувство собственного достоинства, ревность, "
         u"неспособность простить обиду) - ",
         Sc::Le3},
        {u"; возбудимый (повышенная импульсивность, действие под влиянием эмоций, не всегда помнит об "
         u"обязательствах и долгах) - ",
         Sc::Le4},
        {u"; гипертемичный (хорошее настроение и оптимизм, высокая активность и предприимчивость, общительность, "
         u"обаяние, непоседливость)  - ",
         Sc::Le5},
        {u"; дистимический (пониженный фон настроения, пессимизм, равнодушие к окружающему миру, отсутствие "
         u"активности) - ",
         Sc::Le6},
        {u"; сензитивный (склонность преувеличивать трудности жизни, искать одобрение у окружающих, неуверенность "
         u"в себе, впечатлительность, чувствительность) - ",
         Sc::Le7},
        {u"; циклотимический (быстрая смена настроений, пессимизма и оптимизма, активности и равнодушия, "
         u"общительности и замкнутости) - ",
         Sc::Le8},
        {u"; аффективно-экзальтированный (легкий переход от восторга к печали и обратно, бурное проявление восторга "
         u"и печали) - ",
         Sc::Le9},
        {u"; эмотивный (особая впечатлительность и чувствительность, особенно по отношению других к себе, "
         u"чувствует красоту природы и искусства) - ",
         Sc::Le10},
    }};
    t.txtLeo = joinPieces(s, pieces) +
               QStringLiteral(". Коэффициент выше 0,5 является признаком яркой выраженности.");
}

void fillPotemkina(PortraitTexts &t, const ScoreSet &s)
{
    if (!s.isTaken(8)) {
        t.txtPot = kNotTaken;
        return;
    }
    static constexpr std::array<Piece, 8> pieces{{
        {u"Ориентация на процесс (менее задумываются над достижением результата, часто опаздывают со сдачей "
         u"работы, ими больше движет интерес к делу, негативное отношение к рутинной работе) - ",
         Sc::PoPr},
        {u"; ориентация на результат (надежны в работе, достигают результата вопреки суете, помехам, неудачам) - ",
         Sc::PoRe},
        {u"; ориентация на альтруизм (работают часто в ущерб себе, о таких стоит позаботиться, наиболее ценная "
         u"общественная мотивация, отличает зрелость человека) - ",
         Sc::PoAl},
        {u"; ориентация на эгоизм (небольшая доля разумного эгоизма не может повредить человеку, вредит его "
         u"отсутствие, особенно у интеллигентных людей) - ",
         Sc::PoEg},
        {u"; ориентация на труд (используют все время, чтобы что-нибудь делать, труд им приносит больше радости, "
         u"чем какие-то иные занятия) - ",
         Sc::PoTr},
        {u"; ориентация на свободу (главная ценность - это свобода, очень часто сочетается с ориентацией на труд, "
         u"реже с ориентацией на деньги) - ",
         Sc::PoSv},
        {u"; ориентация на власть (более свойственная мужчинам, чаще производственникам, хотя бывают "
         u"исключения) - ",
         Sc::PoVl},
        {u"; ориентация на деньги (обычно бывает ярко выраженной, когда деньги есть или их нет) - ", Sc::PoDe},
    }};
    t.txtPot = joinPieces(s, pieces);
}

void fillEhlers(PortraitTexts &t, const ScoreSet &s)
{
    // The two Ehlers tests share one box: it shows whatever either of them gave.
    if (!s[Sc::ElMu].isPositive() && !s[Sc::ElIn].isPositive()) {
        t.txtEl = QStringLiteral("Тесты не пройдены");
        return;
    }
    t.txtEl = QStringLiteral("К-т мотивации на достижение успеха = ") + num(s, Sc::ElMu);
    if (s[Sc::ElIn].isPositive())
        t.txtEl += QStringLiteral("; К-т мотивации на избегание неудач, защиту = ") + num(s, Sc::ElIn);
}

void fillStrelau(PortraitTexts &t, const ScoreSet &s)
{
    if (!s.isTaken(11)) {
        t.txtStr = kNotTaken;
        return;
    }
    t.txtStr = QStringLiteral("Сила процессов возбуждения - ") + num(s, Sc::StrV) +
               QStringLiteral(";  сила процессов торможения - ") + num(s, Sc::StrT) +
               QStringLiteral(";  подвижность нервных процессов - ") + num(s, Sc::StrP);
}

void fillCattell(PortraitTexts &t, const ScoreSet &s)
{
    if (!s.isTaken(12)) {
        t.txtKet = kNotTaken;
        return;
    }
    // One bipolar row: the lead-in, the pole's value, the opposite pole's name and 1 - v, the close.
    const auto bipolar = [&s](const QString &lead, Sc id, const QString &opposite, const QString &close) -> QString {
        return lead + num(s, id) + opposite + complement(s, id) + close;
    };
    QString k;
    k += QStringLiteral(" 1. ИНТЕЛЛЕКТУАЛЬНЫЕ ОСОБЕННОСТИ: Интеллект - ") + num(s, Sc::KLB) + QStringLiteral("; ");
    k += bipolar(QStringLiteral(" развитое воображение - "), Sc::KLM, QStringLiteral(" (практичность - "),
                 QStringLiteral("); "));
    k += bipolar(QStringLiteral(" радикализм - "), Sc::KLQ1, QStringLiteral(" (консерватизм - "),
                 QStringLiteral(")."));
    k += bipolar(QStringLiteral(" 2. ЭМОЦИОНАЛЬНО-ВОЛЕВЫЕ ОСОБЕННОСТИ: ") +
                     QStringLiteral(" Эмоциональная устойчивость - "),
                 Sc::KLC, QStringLiteral(" (неустойчивость - "), QStringLiteral("); "));
    k += bipolar(QStringLiteral(" нормативность поведения - "), Sc::KLG, QStringLiteral(" (подверженность чувствам - "),
                 QStringLiteral("); "));
    k += bipolar(QStringLiteral(" чувствительность - "), Sc::KLI, QStringLiteral(" (жесткость - "),
                 QStringLiteral("); "));
    k += bipolar(QStringLiteral(" уверенность в себе  - "), Sc::KLO, QStringLiteral(" (тревожность - "),
                 QStringLiteral("); "));
    k += bipolar(QStringLiteral(" высокий самоконтроль - "), Sc::KLQ3, QStringLiteral(" (низкий самоконтроль - "),
                 QStringLiteral("); "));
    k += bipolar(QStringLiteral(" напряженность - "), Sc::KLQ4, QStringLiteral(" (расслабленность - "),
                 QStringLiteral(")."));
    k += bipolar(QStringLiteral(" 3. КОММУНИКАТИВНЫЕ СВОЙСТВА  И ОСОБЕННОСТИ МЕЖЛИЧНОСТНОГО ВЗАИМОДЕЙСТВИЯ:") +
                     QStringLiteral(" Общительность - "),
                 Sc::KLA, QStringLiteral(" (замкнутость - "), QStringLiteral("); "));
    k += bipolar(QStringLiteral(" смелость - "), Sc::KLH, QStringLiteral(" (робость - "), QStringLiteral(");"));
    k += bipolar(QStringLiteral(" экспрессивность - "), Sc::KLF, QStringLiteral(" (сдержанность - "),
                 QStringLiteral("); "));
    k += bipolar(QStringLiteral(" доминантность - "), Sc::KLE, QStringLiteral(" (подчиненность - "),
                 QStringLiteral("); "));
    k += bipolar(QStringLiteral(" нонконформизм - "), Sc::KLQ2, QStringLiteral(" (конформизм - "),
                 QStringLiteral("); "));
    k += bipolar(QStringLiteral(" дипломатичность - "), Sc::KLN, QStringLiteral(" (прямолинейность - "),
                 QStringLiteral("); "));
    k += bipolar(QStringLiteral(" подозрительность - "), Sc::KLL, QStringLiteral(" (доверчивость - "),
                 QStringLiteral("). "));
    k += QStringLiteral(" АДЕКВАТНОСТЬ САМООЦЕНКИ - ") + num(s, Sc::KLMD);
    t.txtKet = k + QStringLiteral(".");
}

void fillMmpi(PortraitTexts &t, const ScoreSet &s)
{
    if (!s.isTaken(6)) {
        t.txtMMPI = kNotTaken;
        return;
    }
    // "cтрах" and "cоперничество" begin with a Latin c: the portrait shows them spelt so.
    static constexpr std::array<Piece, 30> pieces{{
        {u" A : cтрах, неспособность к адаптации - ", Sc::MMA},
        {u";   Ac : способность к обучению - ", Sc::MMAc},
        {u";   Ca : учебные достижения - ", Sc::MMCa},
        {u";   Ag : зрелость - ", Sc::MMAg},
        {u";   Ap : приспособляемость к норме - ", Sc::MMAp},
        {u";   Ar : реактивная тревожность - ", Sc::MMAr},
        {u";   Cn : контроль - ", Sc::MMCn},
        {u";   Cp : cоперничество - ", Sc::MMCp},
        {u";   Cs : адекватная личность - ", Sc::MMCs},
        {u";   D : депрессия - ", Sc::MMD},
        {u";   D2 : психомоторная заторможенность - ", Sc::MMD2},
        {u";   Do : доминирование - ", Sc::MMDo},
        {u";   Dy : зависимость, несамостоятельность - ", Sc::MMDy},
        {u";   Em : эмоциональная незрелость - ", Sc::MMEm},
        {u";   Es : сила Эго - ", Sc::MMEs},
        {u";   Et : этноцентризм - ", Sc::MMEt},
        {u";   F : тенденция давать редкие ответы - ", Sc::MMF},
        {u";   HL : сосредоточенность на здоровье - ", Sc::MMHL},
        {u";   Ho : враждебность - ", Sc::MMHo},
        {u";   Hs : ипохондрия - ", Sc::MMHs},
        {u";   Hy : чистая истерия - ", Sc::MMHy},
        {u";   Hy2 : потребность в эмоциях - ", Sc::MMHy2},
        {u";   Hy5 : подавленная агрессия - ", Sc::MMHY5},
        {u";   Ie : интеллектуальная эффективность - ", Sc::MMIe},
        {u";   Im : импульсивность - ", Sc::MMIm},
        {u";    In : плохое внутреннее приспособление - ", Sc::MMIn},
        {u";   Iq : уровень интеллекта - ", Sc::MMIq},
        {u";   Lp : лидерство - ", Sc::MMLp},
        {u";   Mp : позитивная симуляция - ", Sc::MMMp},
        {u";   N : нормальность - ", Sc::MMN},
    }};
    t.txtMMPI = joinPieces(s, pieces) + QStringLiteral(".");
}

// The dimension frames: for each position of the type code, the two letters it can hold.
struct Dimension {
    QChar letter;
    Sc value;
    const char16_t *caption;
    const char16_t *text;
};

constexpr std::array<std::array<Dimension, 2>, 4> kDimensions{{
    {{{u'E', Sc::KeE, u"Экстраверсия = ",
       u"Общительность, социализированность, общение, взаимодействие, широта взглядов, интерес к событиям"},
      {u'I', Sc::KeI, u"Интроверсия = ",
       u"Замкнутость, концентрация, собранность, глубина, основательность, сохранение энергии, интерес к внутр. "
       u"реакциям"}}},
    {{{u'S', Sc::KeS, u"Здравомыслие = ", u"Опыт, прошлое, реалист, практичность, здравый смысл"},
      {u'N', Sc::KeN, u"Интуиция = ",
       u"Предчувствия, будущее, умозрительность, изобретательность, просчёт вариантов событий"}}},
    {{{u'F', Sc::KeF, u"Чувствование = ",
       u"Социальные ценности, оправдывающие обстоятельства, умение убедить, гуманность, симпатия"},
      {u'T', Sc::KeT, u"Думание = ",
       u"Целесообразность, благоразумие, законы, твёрдость, справедливость, анализ"}}},
    {{{u'J', Sc::KeJ, u"Рассудительность = ",
       u"Принять и фиксировать решение, планировать вперёд, всё в срок, намечать промежуточные цели"},
      {u'P', Sc::KeP, u"Импульсивность = ",
       u"Собрать данные, мобильность, подвижность, изменчивость, поживём - увидим, приспособление к событиям"}}},
}};

} // namespace

QString keTypeOf(const ScoreSet &s)
{
    // Scoring leaves the losing pole of each pair at 0, so a pair with a partner above 0 names the partner;
    // a pair of zeros (equal counts) takes the first letter.
    const auto pole = [&s](Sc first, Sc second, QChar a, QChar b) {
        return s.d(first) >= 0 && s.d(second) == 0 ? a : b;
    };
    QString code;
    code += pole(Sc::KeE, Sc::KeI, u'E', u'I');
    code += pole(Sc::KeS, Sc::KeN, u'S', u'N');
    code += pole(Sc::KeT, Sc::KeF, u'T', u'F');
    code += pole(Sc::KeJ, Sc::KeP, u'J', u'P');
    return code;
}

PortraitTexts FillPortrait(const ScoreSet &s)
{
    PortraitTexts t;
    t.scores = s;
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
    return t;
}

void ShowKeirsey(PortraitTexts &t)
{
    t.FraOP = QStringLiteral("Особенности поведения (нажми здесь)");
    if (const KeirseyType *type = keirseyType(t.KeType)) {
        t.fraPsy = QStringLiteral("Психологический портрет : ") + type->title;
        t.txtTt = keirseyDescription(*type);
    }
    ShowKeDimensions(t);
    ShowBehaviourPage(t);
}

void ShowKeDimensions(PortraitTexts &t)
{
    const std::array<QString *, 4> captions{&t.Fra1, &t.Fra2, &t.Fra3, &t.Fra4};
    const std::array<QString *, 4> boxes{&t.Txt1, &t.Txt2, &t.Txt3, &t.Txt4};
    for (std::size_t pos = 0; pos < kDimensions.size() && pos < static_cast<std::size_t>(t.KeType.size()); ++pos) {
        const QChar letter = t.KeType[static_cast<qsizetype>(pos)];
        for (const Dimension &d : kDimensions[pos]) {
            if (d.letter != letter)
                continue;
            *captions[pos] = QString::fromUtf16(d.caption) + num(t.scores, d.value);
            *boxes[pos] = QString::fromUtf16(d.text);
        }
    }
}

void ShowBehaviourPage(PortraitTexts &t)
{
    const KeirseyType *type = keirseyType(t.KeType);
    if (!type || t.KePage < 1 || t.KePage > kBehaviourPageCount)
        return;
    t.txtSrPr = behaviourHeading(type->group, t.KePage);
    t.txtChar = behaviourText(type->group, t.KePage);
}

void nextBehaviourPage(PortraitTexts &t)
{
    if (!t.keirseyTaken)
        return;
    ++t.KePage;
    if (t.KePage > kBehaviourPageCount)
        t.KePage = 1;
    ShowBehaviourPage(t);
}
