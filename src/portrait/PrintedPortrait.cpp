// The printed portrait's text: every section decided by its own test's values, numbers in the printed form.
#include "PrintedPortrait.h"

#include "KeirseyContent.h"
#include "ProfileCharts.h"
#include "base/NumberFormat.h"
#include "scoring/Instruments.h"
#include "scoring/MmpiKey.h"

#include <array>
#include <vector>

namespace {

// Collects the document; a step either ends its line or leaves it open for the next piece.
class Document {
public:
    // Appends the piece to the line still open and returns the document, so one statement can
    // chain several pieces into a single printed line.
    Document &operator<<(const QString &piece)
    {
        m_open += piece;
        return *this;
    }
    // Moves the open text into the list even when it is empty, which is how blank() yields an
    // empty entry, that is, a blank printed line.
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
    // Meant to be called once: the lines are moved out, and a later call would return whatever is
    // left in the moved-from list.
    QStringList take()
    {
        // Keeps a last piece that no step ended, while an empty open line adds nothing, so take()
        // itself never appends a trailing blank line.
        if (!m_open.isEmpty())
            endLine();
        return std::move(m_lines);
    }

private:
    QStringList m_lines;
    QString m_open;
};

// The value as printed, through fmtPrint; the Keirsey score line uses fmtNum instead (see
// poleValue).
QString num(const ScoreSet &s, Sc id)
{
    return fmtPrint(s[id]);
}

// The opposite pole of a bipolar factor, kept in the value's own precision.
QString complement(const ScoreSet &s, Sc id)
{
    // A single-precision column is complemented in float and a double one in double, so the
    // opposite keeps the stored value's rounding; for example, a stored 0.3 prints its opposite as
    // 1 - 0.3 = 0.7.
    if (scoreColumn(id).single)
        return fmtPrint(1.0f - s.f(id));
    return fmtPrint(1.0 - s.d(id));
}

// A scale under its label: the lead, the label, " - " and the value.
QString labelled(const QString &lead, const ScoreSet &s, Sc id)
{
    // For example labelled("; ", s, Sc::Le2) gives "; " + Le2's column label + " - " + its printed
    // value.
    return lead + scoreColumn(id).label.toString() + QStringLiteral(" - ") + num(s, id);
}

// The pole's value inside the Keirsey score line is written as on screen (" .4"): the line is the same
// psycho-formula the subject saw after the test.
QString poleValue(const ScoreSet &s, Sc id)
{
    return fmtNum(s[id]);
}

void keirsey(Document &doc, const KePrintType &type)
{
    // Without content for the type code, the heading and score line still print, but with no title
    // and no description lines.
    const KeirseyType *content = keirseyType(type.KeType);
    // The heading, the score line (each pole already led by two blanks) and two blanks before the
    // title form one line.
    doc << instrument(Tst::Keirsey).printHeading.toString() << type.KeScoreLine << QStringLiteral("  ");
    if (content)
        doc << content->printTitle;
    doc.endLine();
    if (content)
        for (const QString &l : keirseyPrintLines(*content))
            doc.line(l);
    // Unlike Mehrabian, Eysenck and Spielberger, this section ends with a blank line.
    doc.blank();
}

void mehrabian(Document &doc, const ScoreSet &s)
{
    doc << instrument(Tst::Mehrabian32).printHeading.toString();
    // An empty orientation closes the sentence with "." right after the value; otherwise the
    // orientation text follows the value.
    const QString orientation = mehrabianOrientation(s.d(Sc::Meh));
    doc << kMehrabianLead.toString() << num(s, Sc::Meh);
    doc << (orientation.isEmpty() ? QStringLiteral(".") : orientation);
    doc.endLine();
}

void eysenck(Document &doc, const ScoreSet &s)
{
    doc << instrument(Tst::Eysenck).printHeading.toString();
    const double e = s.d(Sc::AzE);
    const double n = s.d(Sc::AzN);
    // When the temperament cannot be told from E and N, a single indented line replaces the type
    // and both values.
    if (temperamentUndetermined(e, n)) {
        doc.line(QStringLiteral("  ") + kTemperamentUndetermined.toString());
        return;
    }
    doc << QStringLiteral("  Тип - ") << temperamentOf(e, n).name.toString() << QStringLiteral(": E = ")
        << num(s, Sc::AzE) << QStringLiteral(",   N = ") << num(s, Sc::AzN) << QStringLiteral(".");
    doc.endLine();
}

void spielberger(Document &doc, const ScoreSet &s)
{
    doc << instrument(Tst::Spielberger).printHeading.toString();
    // Personal and situational anxiety stand on one line, each value after its own lead text.
    doc << kAnxietyPersonal.toString() << num(s, Sc::SpL) << kAnxietySituational.toString() << num(s, Sc::SPS)
        << QStringLiteral(".");
    doc.endLine();
}

void leonhard(Document &doc, const ScoreSet &s)
{
    // The ten scales are printed in lines of 2, 4, 3 and 1; "; " and ";  " alternate between them,
    // and every line but the last ends with ";".
    doc << instrument(Tst::Leonhard).printHeading.toString();
    doc << labelled(QStringLiteral("  Тип личности: "), s, Sc::Le1) << labelled(QStringLiteral("; "), s, Sc::Le2)
        << QStringLiteral(";");
    doc.endLine();
    doc << labelled(QStringLiteral("  "), s, Sc::Le3) << labelled(QStringLiteral(";  "), s, Sc::Le4)
        << labelled(QStringLiteral("; "), s, Sc::Le5) << labelled(QStringLiteral(";  "), s, Sc::Le6)
        << QStringLiteral(";");
    doc.endLine();
    doc << labelled(QStringLiteral("  "), s, Sc::Le7) << labelled(QStringLiteral(";  "), s, Sc::Le8)
        << labelled(QStringLiteral("; "), s, Sc::Le9) << QStringLiteral(";");
    doc.endLine();
    // The last scale closes with ". " and is followed on the same line by the shared sentence
    // about pronounced traits.
    doc << labelled(QStringLiteral("  "), s, Sc::Le10) << QStringLiteral(". ") << kPronouncedSentence.toString();
    doc.endLine();
    doc.blank();
}

void potemkina(Document &doc, const ScoreSet &s)
{
    // The heading and the lead phrase form a line of their own; the eight scales follow four to a
    // line.
    doc << instrument(Tst::Potemkina).printHeading.toString()
        << QStringLiteral("  Ориентация личности в мотивационно-потребностной сфере: ");
    doc.endLine();
    doc << labelled(QStringLiteral("  "), s, Sc::PoAl) << labelled(QStringLiteral("; "), s, Sc::PoEg)
        << labelled(QStringLiteral("; "), s, Sc::PoPr) << labelled(QStringLiteral(";  "), s, Sc::PoRe)
        << QStringLiteral(";");
    doc.endLine();
    doc << labelled(QStringLiteral("  "), s, Sc::PoTr) << labelled(QStringLiteral(";  "), s, Sc::PoSv)
        << labelled(QStringLiteral(";  "), s, Sc::PoVl) << labelled(QStringLiteral("; "), s, Sc::PoDe)
        << QStringLiteral(". ");
    doc.endLine();
    // Here the shared sentence stands on its own indented line, whereas Leonhard puts it after its
    // last value.
    doc.line(QStringLiteral("  ") + kPronouncedSentence.toString());
    doc.blank();
}

// The motivation level line shared by both Ehlers tests: the levels as the motivation-to-succeed result names
// them; only the lowest level's text differs between the two.
void ehlersLevel(Document &doc, const ScoreSet &s, Sc id, const QString &lowText)
{
    // The band chosen by the value picks the text; band 0 uses the caller's low text, and any
    // other band uses that band's success text led by two blanks. The value follows on the same
    // line.
    const int band = ehlersBandOf(s.d(id));
    doc << (band == 0 ? lowText : QStringLiteral("  ") + kEhlersBands[band].success.toString());
    doc << num(s, id);
    doc.endLine();
}

void ehlersSuccess(Document &doc, const ScoreSet &s)
{
    // The heading's M is the Latin letter, unlike the not-taken line.
    doc.line(instrument(Tst::EhlersSuccess).printHeading.toString() + QStringLiteral("(Определение мотивации успеха)"));
    // The success test passes band 0's own text, so its lowest level reads like the other levels.
    ehlersLevel(doc, s, Sc::ElMu, QStringLiteral("  ") + kEhlersBands[0].success.toString());
}

void ehlersFailure(Document &doc, const ScoreSet &s)
{
    doc.line(instrument(Tst::EhlersFailure).printHeading.toString() +
             QStringLiteral("(Определение мотивации избегания неудачи)"));
    ehlersLevel(doc, s, Sc::ElIn, QStringLiteral("  Низкая мотивация к избегания неудачи Км = "));
    // The blank line comes only after the failure test, so the two Ehlers sections print as one
    // block.
    doc.blank();
}

// A Cattell pole or its opposite under its name: the lead, the name, " - " and the value or 1 - value.
QString pole(const QString &lead, const ScoreSet &s, Sc id)
{
    // The pole's value as stored, in contrast to opposite(), which prints 1 - value under the
    // opposite's name.
    return lead + cattellPole(id) + QStringLiteral(" - ") + num(s, id);
}

QString opposite(const QString &lead, const ScoreSet &s, Sc id)
{
    return lead + cattellOpposite(id).toString() + QStringLiteral(" - ") + complement(s, id);
}

void cattell(Document &doc, const ScoreSet &s)
{
    const QString indent = QStringLiteral("  ");
    const QString narrow = QStringLiteral("; ");
    const QString wide = QStringLiteral(";  ");
    const QString close = QStringLiteral(";");
    doc.line(instrument(Tst::Cattell).printHeading.toString() + QStringLiteral("(Акцентуация личности)"));
    // Factor B is printed only by its capitalised pole name, with no opposite.
    doc << QStringLiteral(" 1.ИНТЕЛЛЕКТУАЛЬНЫЕ ОСОБЕННОСТИ: ") << capitalised(cattellPole(Sc::KLB))
        << QStringLiteral(" - ") << num(s, Sc::KLB) << pole(narrow, s, Sc::KLM) << close;
    doc.endLine();
    // M's opposite opens the second line, so each pole and its opposite may be split across lines.
    doc << opposite(indent, s, Sc::KLM) << pole(wide, s, Sc::KLQ1) << opposite(wide, s, Sc::KLQ1) << close;
    doc.endLine();
    doc.line(QStringLiteral(" 2.ЭМОЦИОНАЛЬНО-ВОЛЕВЫЕ ОСОБЕННОСТИ: "));
    // The print names the opposite of emotional stability in full.
    doc << pole(indent, s, Sc::KLC) << QStringLiteral("; эмоциональная ") << opposite(QString(), s, Sc::KLC) << close;
    doc.endLine();
    doc << pole(indent, s, Sc::KLG) << opposite(narrow, s, Sc::KLG) << pole(wide, s, Sc::KLI) << close;
    doc.endLine();
    doc << opposite(indent, s, Sc::KLI) << pole(wide, s, Sc::KLO) << opposite(wide, s, Sc::KLO) << close;
    doc.endLine();
    doc << pole(indent, s, Sc::KLQ3) << opposite(wide, s, Sc::KLQ3) << close;
    doc.endLine();
    doc.line(QStringLiteral(" 3.КОММУНИКАТИВНЫЕ СВОЙСТВА И ОСОБЕННОСТИ МЕЖЛИЧНОСТНОГО ВЗАИМОДЕЙСТВИЯ:"));
    doc << pole(indent, s, Sc::KLA) << opposite(wide, s, Sc::KLA) << pole(narrow, s, Sc::KLH)
        << opposite(narrow, s, Sc::KLH) << close;
    doc.endLine();
    doc << pole(indent, s, Sc::KLF) << opposite(narrow, s, Sc::KLF) << pole(narrow, s, Sc::KLE)
        << opposite(narrow, s, Sc::KLE) << close;
    doc.endLine();
    doc << pole(indent, s, Sc::KLQ2) << opposite(narrow, s, Sc::KLQ2) << pole(narrow, s, Sc::KLN)
        << opposite(narrow, s, Sc::KLN) << close;
    doc.endLine();
    doc << pole(indent, s, Sc::KLL) << opposite(narrow, s, Sc::KLL) << pole(narrow, s, Sc::KLQ4)
        << opposite(narrow, s, Sc::KLQ4) << QStringLiteral(".");
    doc.endLine();
    // The final scale is printed under its column label in capitals rather than as a pole pair.
    doc << indent << scoreColumn(Sc::KLMD).label.toString().toUpper() << QStringLiteral(" - ") << num(s, Sc::KLMD)
        << QStringLiteral(".");
    doc.endLine();
    doc.blank();
}

void mmpi(Document &doc, const ScoreSet &s)
{
    // The scales in key order, so many to a line; the print names scale A by its disturbed adaptation.
    static constexpr std::array<int, 12> kRowSizes{2, 3, 3, 3, 2, 3, 2, 3, 2, 2, 2, 3};
    const auto piece = [&s](int index, bool first) -> QString {
        const MmpiScale &scale = MmpiKey[static_cast<std::size_t>(index)];
        const QString code = QLatin1StringView(scale.code);
        // The first piece of a row is led by three blanks and every later one by "; ". The Im
        // scale always takes ";   ", even at the start of a row.
        QString lead = first ? QStringLiteral("   ") : QStringLiteral("; ");
        if (scale.value == Sc::MMIm)
            lead = QStringLiteral(";   ");
        // Ie and Lp stand with their colon close up and two blanks after it.
        const bool closeColon = scale.value == Sc::MMIe || scale.value == Sc::MMLp;
        lead += code + (closeColon ? QStringLiteral(":  ") : QStringLiteral(" : "));
        const QString name = scale.value == Sc::MMA ? QStringLiteral("cтрах, нарушение адаптации")
                                                    : scoreColumn(scale.value).label.toString();
        return lead + name + QStringLiteral(" - ") + num(s, scale.value);
    };
    doc.line(instrument(Tst::Mmpi).printHeading.toString());
    int index = 0;
    // The index runs on across rows, so each row continues where the previous one stopped in the
    // key.
    for (std::size_t r = 0; r < kRowSizes.size(); ++r) {
        for (int i = 0; i < kRowSizes[r]; ++i, ++index)
            doc << piece(index, i == 0);
        // Only the last row ends with "."; all the others end with ";".
        doc << (r + 1 == kRowSizes.size() ? QStringLiteral(".") : QStringLiteral(";"));
        doc.endLine();
    }
    doc.blank();
}

void strelau(Document &doc, const ScoreSet &s)
{
    doc.line(instrument(Tst::Strelau).printHeading.toString());
    // Excitation is named by its capitalised column label, inhibition by a fixed word, and
    // mobility through labelled().
    doc << QStringLiteral(" ") << capitalised(scoreColumn(Sc::StrV).label) << QStringLiteral(" - ") << num(s, Sc::StrV)
        << QStringLiteral("; торможения - ") << num(s, Sc::StrT) << labelled(QStringLiteral("; "), s, Sc::StrP)
        << QStringLiteral(".");
    doc.endLine();
}

// The header line with the name and date is followed by a rule of 114 asterisks, then the eleven
// sections in a fixed order.
QStringList document(const QString &Famil, const QString &Imya, const QString &Otchest, const ScoreSet &scores,
                     const QDate &date, const KePrintType &keirseyType)
{
    Document doc;
    doc << QStringLiteral("  ПСИХОЛОГИЧЕСКИЙ ПОРТРЕТ:  ") << Famil << QStringLiteral("   ") << Imya
        << QStringLiteral("   ") << Otchest << QStringLiteral(" -  ")
        << date.toString(u"dd.MM.yyyy"); // a Russian document, whatever the system's language
    doc.endLine();
    doc.line(QStringLiteral(" ") + QString(114, QLatin1Char('*')));

    // Damage is checked before isTaken, so a section with values outside their scales prints those
    // values as they are, whether or not the test is marked taken. Otherwise the section prints
    // either its full text or its not-taken line.
    const auto section = [&](Tst test, auto &&print) {
        // A value outside its scale is damage: written as it is, and nothing is read from it.
        if (const QStringList outside = valuesOutsideScale(scores, test); !outside.isEmpty())
            doc.line(QStringLiteral("   Тест ") + instrument(test).name + kDamagedSection +
                     outside.join(QStringLiteral("; ")) + QLatin1Char('.'));
        else if (scores.isTaken(test))
            print();
        else
            doc.line(instrument(test).printNotTaken.toString());
    };
    section(Tst::Keirsey, [&] { keirsey(doc, keirseyType); });
    section(Tst::Mehrabian32, [&] { mehrabian(doc, scores); });
    section(Tst::Eysenck, [&] { eysenck(doc, scores); });
    section(Tst::Spielberger, [&] { spielberger(doc, scores); });
    section(Tst::Leonhard, [&] { leonhard(doc, scores); });
    section(Tst::Potemkina, [&] { potemkina(doc, scores); });
    section(Tst::EhlersSuccess, [&] { ehlersSuccess(doc, scores); });
    section(Tst::EhlersFailure, [&] { ehlersFailure(doc, scores); });
    section(Tst::Cattell, [&] { cattell(doc, scores); });
    section(Tst::Mmpi, [&] { mmpi(doc, scores); });
    section(Tst::Strelau, [&] { strelau(doc, scores); });
    return doc.take();
}

} // namespace

// Each pair yields one letter, so the code has as many letters as kKeirseyPairs has pairs. For
// example, with E = 0.4 against I = 0.3, E wins and "  E = " plus fmtNum(0.4) is added to the
// score line.
KePrintType BuildKePrintType(const ScoreSet &scores)
{
    KePrintType result;
    for (const KeirseyPair &pair : kKeirseyPairs) {
        // With ">=", a tie goes to the pair's first pole.
        const Sc winner = scores.d(pair.first) >= scores.d(pair.second) ? pair.first : pair.second;
        const QChar letter = keirseyLetter(winner);
        result.KeType += letter;
        result.KeScoreLine += QStringLiteral("  ") + letter + QStringLiteral(" = ") + poleValue(scores, winner);
    }
    return result;
}

// Overwrites both fields in the state from its scores, whatever they held before.
void BuildKePrintType(MdlPsy &state)
{
    KePrintType built = BuildKePrintType(state.scores);
    state.KeType = std::move(built.KeType);
    state.KeScoreLine = std::move(built.KeScoreLine);
}

QStringList printedPortrait(const QString &Famil, const QString &Imya, const QString &Otchest, const ScoreSet &scores,
                            const QDate &date)
{
    // An untaken Keirsey test gets an empty type. The section prints only the not-taken or damaged
    // line in that case, so the empty type is never written.
    const KePrintType type = scores.isTaken(Tst::Keirsey) ? BuildKePrintType(scores) : KePrintType{};
    return document(Famil, Imya, Otchest, scores, date, type);
}

QStringList printedPortrait(MdlPsy &state, const QDate &date)
{
    // Only the stored copy in the state depends on this call; the overload below builds the type
    // again from the same scores for the document itself.
    if (state.scores.isTaken(Tst::Keirsey))
        BuildKePrintType(state);
    return printedPortrait(state.Famil, state.Imya, state.Otchest, state.scores, date);
}
