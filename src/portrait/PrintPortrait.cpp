// The printed portrait's text: every section decided by its own test's values, numbers in the printed form.
#include "PrintPortrait.h"

#include "KeirseyContent.h"
#include "shell/NumberFormat.h"

#include <vector>

namespace {

// Test numbers of the sections.
constexpr int kKeirsey = 1;
// Sections are asked for by these numbers through ScoreSet::isTaken(). Tests 2 and 3 print one
// Mehrabian section, so 3 has no constant.
constexpr int kMehrabian = 2; // tests 2 and 3 share Meh
constexpr int kEysenck = 4;
constexpr int kSpielberger = 5;
constexpr int kMMPI = 6;
constexpr int kLeonhard = 7;
constexpr int kPotemkina = 8;
constexpr int kEhlersSuccess = 9;
constexpr int kEhlersFailure = 10;
constexpr int kStrelau = 11;
constexpr int kCattell = 12;

// Collects the document; a step either ends its line or leaves it open for the next piece.
class Document {
public:
    // Appends to the line still open without ending it, so one printed line can be built from
    // several pieces.
    Document &operator<<(const QString &piece)
    {
        m_open += piece;
        return *this;
    }
    // Pushes the open line even when it is empty; blank() relies on this to add an empty line.
    void endLine()
    {
        m_lines << m_open;
        m_open.clear();
    }
    void line(const QString &text)
    {
        *this << text;
        endLine();
    }
    void blank() { endLine(); }
    // Closes the last line only if something is pending, then hands the lines over; it is meant to
    // be called once, at the end.
    QStringList take()
    {
        if (!m_open.isEmpty())
            endLine();
        return std::move(m_lines);
    }

private:
    QStringList m_lines;
    QString m_open;
};

// The printed form of a value, as opposed to poleValue(), which gives the form shown on screen.
QString num(const ScoreSet &s, Sc id)
{
    return fmtPrint(s[id]);
}

// The opposite pole of a bipolar factor, kept in the value's own precision.
QString complement(const ScoreSet &s, Sc id)
{
    // A single-precision column is complemented in float arithmetic, so the result is formatted at
    // the precision the value was stored in; other columns use double.
    if (scoreColumn(id).single)
        return fmtPrint(1.0f - s.f(id));
    return fmtPrint(1.0 - s.d(id));
}

// The pole's value inside the Keirsey score line is written as on screen (" .4"): the line is the same
// psycho-formula the subject saw after the test.
QString poleValue(const ScoreSet &s, Sc id)
{
    return fmtNum(s[id]);
}

void keirsey(Document &doc, const KePrintType &type)
{
    // When keirseyType() finds no content for the letters, the heading still carries the score
    // line, but no title or text lines follow.
    const KeirseyType *content = keirseyType(type.KeType);
    doc << QStringLiteral("        ТЕСТ КЕЙРСИ :  ") << type.KeScoreLine << QStringLiteral("  ");
    if (content)
        doc << content->printTitle;
    doc.endLine();
    if (content)
        for (const QString &l : content->printLines)
            doc.line(l);
    doc.blank();
}

void mehrabian(Document &doc, const ScoreSet &s)
{
    doc << QStringLiteral("        ТЕСТ МЕХРАБИНА :  ");
    const double meh = s.d(Sc::Meh);
    doc << QStringLiteral("Ваш коэффициент мотивации = ") << num(s, Sc::Meh);
    // Meh 0.8 ends the line with the success ending, 0.27 or less with the avoidance ending, and
    // 0.5 with a bare full stop.
    if (meh >= 0.73)
        doc << QStringLiteral(" - ориентация на успех.");
    else if (meh <= 0.27)
        doc << QStringLiteral(" - избегание неудач.");
    else
        doc << QStringLiteral(".");
    doc.endLine();
}

void eysenck(Document &doc, const ScoreSet &s)
{
    doc << QStringLiteral("        ТЕСТ АЙЗЕНКА :  ");
    const double e = s.d(Sc::AzE);
    const double n = s.d(Sc::AzN);
    // The heading is still open, so doc.line() finishes it on the same printed line. Only both
    // ratios at exactly 0.5 give no type.
    if (e == 0.5 && n == 0.5) {
        doc.line(QStringLiteral(
            "  Тип не выявлен (равновероятен каждый из типов: Флегматик, Холерик, Сангвиник, Меланхолик)"));
        return;
    }
    // A ratio of exactly one half on one scale alone counts as high, so every other pair has a type.
    const bool highE = e >= 0.5;
    const bool highN = n >= 0.5;
    QString type;
    // Each scale is high or low, and the pair picks one of four types. For example, E 0.5 and N
    // 0.3 give high E with low N, the sanguine type.
    if (!highE && !highN)
        type = QStringLiteral("Флегматик");
    else if (highE && !highN)
        type = QStringLiteral("Сангвиник");
    else if (!highE && highN)
        type = QStringLiteral("Меланхолик");
    else
        type = QStringLiteral("Холерик");
    doc << QStringLiteral("  Тип - ") << type << QStringLiteral(": E = ") << num(s, Sc::AzE)
        << QStringLiteral(",   N = ") << num(s, Sc::AzN) << QStringLiteral(".");
    doc.endLine();
}

void spielberger(Document &doc, const ScoreSet &s)
{
    // One line with both anxiety values, and no blank line after it, so the Leonhard section
    // follows directly.
    doc << QStringLiteral("        ТЕСТ СПИЛБЕРГЕРА :  ");
    doc << QStringLiteral("Тревожность - личная: ") << num(s, Sc::SpL) << QStringLiteral("   ситуативная: ")
        << num(s, Sc::SPS) << QStringLiteral(".");
    doc.endLine();
}

void leonhard(Document &doc, const ScoreSet &s)
{
    doc << QStringLiteral("        ТЕСТ ЛЕОНГАРДА :  ");
    // The ten scales are spread over four printed lines, ending with the note about values above
    // 0,5, and a blank line follows.
    doc << QStringLiteral("  Тип личности: демонстративный - ") << num(s, Sc::Le1)
        << QStringLiteral("; педантичный - ") << num(s, Sc::Le2) << QStringLiteral(";");
    doc.endLine();
    doc << QStringLiteral("  ригидный - ") << num(s, Sc::Le3) << QStringLiteral(";  возбудимый - ") << num(s, Sc::Le4)
        << QStringLiteral("; гипертемичный - ") << num(s, Sc::Le5) << QStringLiteral(";  дистимический - ")
        << num(s, Sc::Le6) << QStringLiteral(";");
    doc.endLine();
    doc << QStringLiteral("  сензитивный - ") << num(s, Sc::Le7) << QStringLiteral(";  циклотимический - ")
        << num(s, Sc::Le8) << QStringLiteral("; аффективно-экзальтированный - ") << num(s, Sc::Le9)
        << QStringLiteral(";");
    doc.endLine();
    doc << QStringLiteral("  эмотивный - ") << num(s, Sc::Le10)
        << QStringLiteral(". Коэффициент выше 0,5 является признаком яркой выраженности.");
    doc.endLine();
    doc.blank();
}

void potemkina(Document &doc, const ScoreSet &s)
{
    doc << QStringLiteral("        ТЕСТ ПОТЕМКИНОЙ :  ")
        << QStringLiteral("  Ориентация личности в мотивационно-потребностной сфере: ");
    doc.endLine();
    // Eight scales on two lines, then the same note as in Leonhard's section, then a blank line.
    doc << QStringLiteral("  на альтруизм - ") << num(s, Sc::PoAl) << QStringLiteral("; на эгоизм - ")
        << num(s, Sc::PoEg) << QStringLiteral("; на процесс - ") << num(s, Sc::PoPr)
        << QStringLiteral(";  на результат - ") << num(s, Sc::PoRe) << QStringLiteral(";");
    doc.endLine();
    doc << QStringLiteral("  на труд - ") << num(s, Sc::PoTr) << QStringLiteral(";  на свободу - ")
        << num(s, Sc::PoSv) << QStringLiteral(";  на власть - ") << num(s, Sc::PoVl)
        << QStringLiteral("; на деньги - ") << num(s, Sc::PoDe) << QStringLiteral(". ");
    doc.endLine();
    doc.line(QStringLiteral("  Коэффициент выше 0,5 является признаком яркой выраженности."));
    doc.blank();
}

// The motivation level line shared by both Ehlers tests; only the lowest level's text differs.
void ehlersLevel(Document &doc, const ScoreSet &s, Sc id, const QString &lowText)
{
    // The ranges are half-open: 0.28 is already the middle level, 0.5 moderately high, and 0.625
    // too high; only values below 0.28 use `lowText`.
    const double v = s.d(id);
    if (v < 0.28)
        doc << lowText;
    else if (v < 0.5)
        doc << QStringLiteral("  Средний уровень мотивации Км = ");
    else if (v < 0.625)
        doc << QStringLiteral("  Умеренно высокий уровень мотивации Км = ");
    else
        doc << QStringLiteral("  Слишком высокий уровень мотивации Км = ");
    doc << num(s, id);
    doc.endLine();
}

void ehlersSuccess(Document &doc, const ScoreSet &s)
{
    // The heading's M is the Latin letter, unlike the not-taken line.
    doc.line(QStringLiteral("        ТЕСТ ЭЛЛЕРСА (MУ) :  ") + QStringLiteral("(Определение мотивации успеха)"));
    // No blank line after the success test, so the failure section follows it directly; the blank
    // line comes only after ehlersFailure().
    ehlersLevel(doc, s, Sc::ElMu, QStringLiteral("  Низкая мотивация к успеху Км = "));
}

void ehlersFailure(Document &doc, const ScoreSet &s)
{
    doc.line(QStringLiteral("        ТЕСТ ЭЛЛЕРСА (ИН) :  ") + QStringLiteral("(Определение мотивации избегания неудачи)"));
    ehlersLevel(doc, s, Sc::ElIn, QStringLiteral("  Низкая мотивация к избегания неудачи Км = "));
    doc.blank();
}

void cattell(Document &doc, const ScoreSet &s)
{
    doc.line(QStringLiteral("        ТЕСТ КЕТТЕЛА :  ") + QStringLiteral("(Акцентуация личности)"));
    doc << QStringLiteral(" 1.ИНТЕЛЛЕКТУАЛЬНЫЕ ОСОБЕННОСТИ: Интеллект - ") << num(s, Sc::KLB)
        << QStringLiteral("; развитое воображение - ") << num(s, Sc::KLM) << QStringLiteral(";");
    doc.endLine();
    // Each bipolar factor is printed with its pole and the opposite pole from complement(), e.g.
    // imagination KLM and practicality 1 − KLM.
    doc << QStringLiteral("  практичность - ") << complement(s, Sc::KLM) << QStringLiteral(";  радикализм - ")
        << num(s, Sc::KLQ1) << QStringLiteral(";  консерватизм - ") << complement(s, Sc::KLQ1) << QStringLiteral(";");
    doc.endLine();
    doc.line(QStringLiteral(" 2.ЭМОЦИОНАЛЬНО-ВОЛЕВЫЕ ОСОБЕННОСТИ: "));
    doc << QStringLiteral("  эмоциональная устойчивость - ") << num(s, Sc::KLC)
        << QStringLiteral("; эмоциональная неустойчивость - ") << complement(s, Sc::KLC) << QStringLiteral(";");
    doc.endLine();
    doc << QStringLiteral("  нормативность поведения - ") << num(s, Sc::KLG)
        << QStringLiteral("; подверженность чувствам - ") << complement(s, Sc::KLG)
        << QStringLiteral(";  чувствительность - ") << num(s, Sc::KLI) << QStringLiteral(";");
    doc.endLine();
    doc << QStringLiteral("  жесткость - ") << complement(s, Sc::KLI) << QStringLiteral(";  уверенность в себе  - ")
        << num(s, Sc::KLO) << QStringLiteral(";  тревожность - ") << complement(s, Sc::KLO) << QStringLiteral(";");
    doc.endLine();
    doc << QStringLiteral("  высокий самоконтроль - ") << num(s, Sc::KLQ3) << QStringLiteral(";  низкий самоконтроль - ")
        << complement(s, Sc::KLQ3) << QStringLiteral(";");
    doc.endLine();
    doc.line(QStringLiteral(" 3.КОММУНИКАТИВНЫЕ СВОЙСТВА И ОСОБЕННОСТИ МЕЖЛИЧНОСТНОГО ВЗАИМОДЕЙСТВИЯ:"));
    doc << QStringLiteral("  общительность - ") << num(s, Sc::KLA) << QStringLiteral(";  замкнутость - ")
        << complement(s, Sc::KLA) << QStringLiteral("; смелость - ") << num(s, Sc::KLH) << QStringLiteral("; робость - ")
        << complement(s, Sc::KLH) << QStringLiteral(";");
    doc.endLine();
    doc << QStringLiteral("  экспрессивность - ") << num(s, Sc::KLF) << QStringLiteral("; сдержанность - ")
        << complement(s, Sc::KLF) << QStringLiteral("; доминантность - ") << num(s, Sc::KLE)
        << QStringLiteral("; подчиненность - ") << complement(s, Sc::KLE) << QStringLiteral(";");
    doc.endLine();
    doc << QStringLiteral("  нонконформизм - ") << num(s, Sc::KLQ2) << QStringLiteral("; конформизм - ")
        << complement(s, Sc::KLQ2) << QStringLiteral("; дипломатичность - ") << num(s, Sc::KLN)
        << QStringLiteral("; прямолинейность - ") << complement(s, Sc::KLN) << QStringLiteral(";");
    doc.endLine();
    doc << QStringLiteral("  подозрительность - ") << num(s, Sc::KLL) << QStringLiteral("; доверчивость - ")
        << complement(s, Sc::KLL) << QStringLiteral("; напряженность - ") << num(s, Sc::KLQ4)
        << QStringLiteral("; расслабленность - ") << complement(s, Sc::KLQ4) << QStringLiteral(".");
    doc.endLine();
    // The self-assessment scale has no opposite pole, so it is printed alone.
    doc << QStringLiteral("  АДЕКВАТНОСТЬ САМООЦЕНКИ - ") << num(s, Sc::KLMD) << QStringLiteral(".");
    doc.endLine();
    doc.blank();
}

// The text is UTF-8 bytes and is turned into a QString by fromUtf8() only when the row is printed.
struct MmpiPiece {
    const char *text; // UTF-8
    Sc value;
};

void mmpi(Document &doc, const ScoreSet &s)
{
    // "cтрах" and "cоперничество" begin with the Latin c, as the stored texts do.
    static const std::vector<std::vector<MmpiPiece>> kRows = {
        {{"   A : cтрах, нарушение адаптации - ", Sc::MMA}, {"; Ac : способность к обучению - ", Sc::MMAc}},
        {{"   Ca : учебные достижения - ", Sc::MMCa},
         {"; Ag : зрелость - ", Sc::MMAg},
         {"; Ap : приспособляемость к норме - ", Sc::MMAp}},
        {{"   Ar : реактивная тревожность - ", Sc::MMAr},
         {"; Cn : контроль - ", Sc::MMCn},
         {"; Cp : cоперничество - ", Sc::MMCp}},
        {{"   Cs : адекватная личность - ", Sc::MMCs},
         {"; D : депрессия - ", Sc::MMD},
         {"; D2 : психомоторная заторможенность - ", Sc::MMD2}},
        {{"   Do : доминирование - ", Sc::MMDo}, {"; Dy : зависимость, несамостоятельность - ", Sc::MMDy}},
        {{"   Em : эмоциональная незрелость - ", Sc::MMEm},
         {"; Es : сила Эго - ", Sc::MMEs},
         {"; Et : этноцентризм - ", Sc::MMEt}},
        {{"   F : тенденция давать редкие ответы - ", Sc::MMF}, {"; HL : сосредоточенность на здоровье - ", Sc::MMHL}},
        {{"   Ho : враждебность - ", Sc::MMHo}, {"; Hs : ипохондрия - ", Sc::MMHs}, {"; Hy : чистая истерия - ", Sc::MMHy}},
        {{"   Hy2 : потребность в эмоциях - ", Sc::MMHy2}, {"; Hy5 : подавленная агрессия - ", Sc::MMHY5}},
        {{"   Ie:  интеллектуальная эффективность - ", Sc::MMIe}, {";   Im : импульсивность - ", Sc::MMIm}},
        {{"   In : плохое внутреннее приспособление - ", Sc::MMIn}, {"; Iq : уровень интеллекта - ", Sc::MMIq}},
        {{"   Lp:  лидерство - ", Sc::MMLp}, {"; Mp : позитивная симуляция - ", Sc::MMMp}, {"; N : нормальность - ", Sc::MMN}},
    };
    doc.line(QStringLiteral("        ТЕСТ MMPI :  "));
    const std::size_t rows = kRows.size();
    // Every row but the last ends with ";", and the last with ".". With the twelve rows here, rows
    // 1 to 11 end with ";" and row 12 with ".".
    for (std::size_t r = 0; r < rows; ++r) {
        for (const MmpiPiece &p : kRows[r])
            doc << QString::fromUtf8(p.text) << num(s, p.value);
        doc << (r + 1 == rows ? QStringLiteral(".") : QStringLiteral(";"));
        doc.endLine();
    }
    doc.blank();
}

void strelau(Document &doc, const ScoreSet &s)
{
    doc.line(QStringLiteral("        ТЕСТ СТРЕЛЯУ: "));
    doc << QStringLiteral(" Сила процессов возбуждения - ") << num(s, Sc::StrV) << QStringLiteral("; торможения - ")
        << num(s, Sc::StrT) << QStringLiteral("; подвижность нервных процессов - ") << num(s, Sc::StrP)
        << QStringLiteral(".");
    doc.endLine();
}

QStringList document(const QString &Famil, const QString &Imya, const QString &Otchest, const ScoreSet &scores,
                     const QDate &date, const KePrintType &keirseyType)
{
    Document doc;
    // Names are joined with three blanks whether or not they are empty, so a missing patronymic
    // leaves a wider gap before the date.
    doc << QStringLiteral("  ПСИХОЛОГИЧЕСКИЙ ПОРТРЕТ:  ") << Famil << QStringLiteral("   ") << Imya
        << QStringLiteral("   ") << Otchest << QStringLiteral(" -  ")
        << date.toString(u"dd.MM.yyyy"); // a Russian document, whatever the system's language
    doc.endLine();
    // A blank then 114 asterisks underline the heading.
    doc.line(QStringLiteral(" ") + QString(114, QLatin1Char('*')));

    // Prints each section through its own function when its test is taken, otherwise one "not
    // taken" line in its place.
    const auto section = [&](int numTst, const QString &notTaken, auto &&print) {
        if (scores.isTaken(numTst))
            print();
        else
            doc.line(notTaken);
    };
    // The calls below fix the printed order, which is not the order of the test numbers: Cattell
    // (12) comes before MMPI (6) and Strelau (11).
    section(kKeirsey, QStringLiteral("   Тест Кейрси - не пройден."), [&] { keirsey(doc, keirseyType); });
    section(kMehrabian, QStringLiteral("   ТЕСТ МЕХРАБИНА - не пройден."), [&] { mehrabian(doc, scores); });
    section(kEysenck, QStringLiteral("   ТЕСТ АЙЗЕНКА - не пройден."), [&] { eysenck(doc, scores); });
    section(kSpielberger, QStringLiteral("   ТЕСТ СПИЛБЕРГЕРА - не пройден."), [&] { spielberger(doc, scores); });
    section(kLeonhard, QStringLiteral("   ТЕСТ ЛЕОНГАРДА - не пройден."), [&] { leonhard(doc, scores); });
    section(kPotemkina, QStringLiteral("   ТЕСТ ПОТЕМКИНОЙ - не пройден."), [&] { potemkina(doc, scores); });
    section(kEhlersSuccess, QStringLiteral("   ТЕСТ ЭЛЛЕРСА (МУ) - не пройден."), [&] { ehlersSuccess(doc, scores); });
    section(kEhlersFailure, QStringLiteral("   ТЕСТ ЭЛЛЕРСА (ИН) - не пройден."), [&] { ehlersFailure(doc, scores); });
    section(kCattell, QStringLiteral("   ТЕСТ КЕТТЕЛА - не пройден."), [&] { cattell(doc, scores); });
    section(kMMPI, QStringLiteral("   ТЕСТ MMPI - не пройден."), [&] { mmpi(doc, scores); });
    section(kStrelau, QStringLiteral("   ТЕСТ СТРЕЛЯУ - не пройден."), [&] { strelau(doc, scores); });
    return doc.take();
}

} // namespace

// Each pair is decided by its two pole values, the larger winning and a tie going to the first
// letter. For example, KeE 0.4 with KeI 0.4 gives "E", and the four pairs give a four-letter type
// such as "ESTJ".
KePrintType BuildKePrintType(const ScoreSet &scores)
{
    struct Dimension {
        Sc first, second;
        QLatin1String firstLetter, secondLetter;
    };
    static const Dimension kDimensions[] = {
        {Sc::KeE, Sc::KeI, QLatin1String("E"), QLatin1String("I")},
        {Sc::KeS, Sc::KeN, QLatin1String("S"), QLatin1String("N")},
        {Sc::KeT, Sc::KeF, QLatin1String("T"), QLatin1String("F")},
        {Sc::KeJ, Sc::KeP, QLatin1String("J"), QLatin1String("P")},
    };
    KePrintType result;
    for (const Dimension &d : kDimensions) {
        const bool firstWins = scores.d(d.first) >= scores.d(d.second);
        const QLatin1String letter = firstWins ? d.firstLetter : d.secondLetter;
        result.KeType += letter;
        // Each pole adds "  X = value" in the screen form, so four poles give four such pieces in
        // the order E/I, S/N, T/F, J/P.
        result.KeScoreLine += QStringLiteral("  ") + letter + QStringLiteral(" = ") +
                              poleValue(scores, firstWins ? d.first : d.second);
    }
    return result;
}

void BuildKePrintType(MdlPsy &state)
{
    // Overwrites both Keirsey fields of the state with values built from its current scores.
    KePrintType built = BuildKePrintType(state.scores);
    state.KeType = std::move(built.KeType);
    state.KeScoreLine = std::move(built.KeScoreLine);
}

QStringList PrintPortrait(const QString &Famil, const QString &Imya, const QString &Otchest, const ScoreSet &scores,
                          const QDate &date)
{
    // With Keirsey not taken, the empty type is never printed, because document() writes the "not
    // taken" line instead.
    const KePrintType type = scores.isTaken(kKeirsey) ? BuildKePrintType(scores) : KePrintType{};
    return document(Famil, Imya, Otchest, scores, date, type);
}

QStringList PrintPortrait(MdlPsy &state, const QDate &date)
{
    // Refreshes the state's Keirsey fields first. The text itself is built by the overload below,
    // which derives the same type again from the same scores.
    if (state.scores.isTaken(kKeirsey))
        BuildKePrintType(state);
    return PrintPortrait(state.Famil, state.Imya, state.Otchest, state.scores, date);
}
