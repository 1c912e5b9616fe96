// The Keirsey type descriptions and behaviour pages, shared by the portrait screen and the printed portrait.
#pragma once

#include <QString>
#include <QStringList>

struct KeirseyType {
    QString code;       // "ESFP"
    QString title;      // screen title, "Тамада (ESFP)"
    QString group;      // "SP", "SJ", "NF" or "NT"
    QStringList pieces; // the screen description, joined without separators
    QString printTitle; // printed title line
};

// The sixteen types in the order in which a code is matched.
const QList<KeirseyType> &keirseyTypes();
// Null when the code is none of the sixteen.
const KeirseyType *keirseyType(const QString &code);

// The screen description: the type's pieces joined without separators.
QString keirseyDescription(const KeirseyType &type);

// Width of a printed description line, indentation included.
inline constexpr int kKeirseyPrintWidth = 96;

// Breaks a paragraph into lines at blanks: each line takes as many words as fit into `width` characters with its
// indentation (`firstIndent` on the first line, `indent` on the others). A word longer than a line stands alone.
QStringList wrapWords(const QString &text, int width, const QString &firstIndent, const QString &indent);

// The printed description: the screen paragraph broken at 96 characters, six blanks before the first line and four
// before the others.
QStringList keirseyPrintLines(const KeirseyType &type);

inline constexpr int kBehaviourPageCount = 14;

// Behaviour pages of a temperament group ("SP", "SJ", "NF", "NT"), page 1 to 14.
QString behaviourHeading(const QString &group, int page);
// The page text as the join of its stored pieces.
QStringList behaviourPieces(const QString &group, int page);
// The page text: its pieces joined without separators; empty for an unknown group or page.
QString behaviourText(const QString &group, int page);
