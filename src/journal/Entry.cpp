// The text form of a journal entry: JSON with a format version, every value with its precision.
#include "Entry.h"

#include "scoring/Scoring.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <limits>

namespace journal {
namespace {

// These names are what scoreField reads back as "precision"; a change here must be made there too.
QString precisionName(Score::Kind kind)
{
    switch (kind) {
    case Score::Kind::Null:
        return QStringLiteral("null");
    case Score::Kind::Whole:
        return QStringLiteral("whole");
    case Score::Kind::Double:
        return QStringLiteral("double");
    case Score::Kind::Single:
        return QStringLiteral("single");
    }
    return {};
}

// Each kind maps to the JSON type scoreField expects for it: null for Null, a number for the
// others.
QJsonValue scoreValue(const Score &s)
{
    switch (s.kind()) {
    case Score::Kind::Null:
        return QJsonValue(QJsonValue::Null);
    case Score::Kind::Whole:
        return QJsonValue(s.toVariant().toLongLong());
    case Score::Kind::Double:
        return QJsonValue(s.toDouble());
    case Score::Kind::Single:
        return QJsonValue(static_cast<double>(s.toSingle())); // widening is exact
    }
    return {};
}

QString utc(const QDateTime &t)
{
    // Times are written as UTC with milliseconds; timeField parses the same form back.
    return t.toUTC().toString(Qt::ISODateWithMs);
}

store::Error bad(const QString &what)
{
    return store::Error{QStringLiteral("запись журнала повреждена (%1)").arg(what)};
}

// Reads a whole number that must be present and lie within [low, high].
std::optional<qint64> wholeField(const QJsonObject &o, const QString &key, qint64 low, qint64 high)
{
    // isDouble is true for every JSON number, integral or not; the integer test comes next.
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return std::nullopt;
    constexpr qint64 kNone = std::numeric_limits<qint64>::min();
    // toInteger returns the default when the number is not integral or does not fit qint64, so the
    // minimum serves as a marker; 64-bit callers start their range at min() + 1 to keep it free,
    // and 3.5 gives nullopt.
    const qint64 n = v.toInteger(kNone);
    if (n == kNone || n < low || n > high)
        return std::nullopt;
    return n;
}

std::optional<QString> textField(const QJsonObject &o, const QString &key)
{
    // A missing key yields an undefined value and nullopt; an empty string is accepted.
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<QDateTime> timeField(const QJsonObject &o, const QString &key)
{
    const auto text = textField(o, key);
    if (!text)
        return std::nullopt;
    // A text that does not parse gives an invalid time and nullopt; any offset written in it is
    // honoured, then the time is converted to UTC, as Entry keeps it.
    const QDateTime t = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!t.isValid())
        return std::nullopt;
    return t.toUTC();
}

std::optional<Score> scoreField(const QJsonObject &item)
{
    const auto precision = textField(item, QStringLiteral("precision"));
    const QJsonValue v = item.value(QStringLiteral("value"));
    if (!precision)
        return std::nullopt;
    // Precision "null" requires a JSON null value; null with any other precision, or a number with
    // "null", is rejected.
    if (*precision == QLatin1String("null"))
        return v.isNull() ? std::optional<Score>(Score::null()) : std::nullopt;
    if (!v.isDouble())
        return std::nullopt;
    if (*precision == QLatin1String("whole")) {
        const auto n = wholeField(item, QStringLiteral("value"), std::numeric_limits<qint64>::min() + 1,
                                  std::numeric_limits<qint64>::max());
        return n ? std::optional<Score>(Score::whole(*n)) : std::nullopt;
    }
    // A double is taken as read; JSON text carries it at full precision.
    if (*precision == QLatin1String("double"))
        return Score::ofDouble(v.toDouble());
    if (*precision == QLatin1String("single")) {
        const double d = v.toDouble();
        const auto f = static_cast<float>(d);
        // For example 0.5 survives the round trip through float and is accepted, while 0.1 written
        // as a double does not and is rejected.
        if (static_cast<double>(f) != d) // a single-precision value widens exactly; anything else was altered
            return std::nullopt;
        return Score::ofSingle(f);
    }
    // An unknown precision name rejects the item.
    return std::nullopt;
}

} // namespace

// Only what the table of runs keeps is copied; the names of the test, the counts, AzL, resultText
// and the database path are left out, and KoD is narrowed to 32 bits unchecked.
store::RunRow runOf(const Entry &e)
{
    store::RunRow run;
    run.KoD = static_cast<qint32>(e.KoD);
    run.NumTst = e.NumTst;
    run.started = e.started;
    run.finished = e.finished;
    run.workstation = e.workstation;
    run.answers = e.answers;
    run.keyVersion = e.keyVersion;
    run.values = e.record;
    run.Famil = e.Famil;
    run.Imya = e.Imya;
    run.Otchest = e.Otchest;
    return run;
}

// The checks run in order and the first fault is returned: the variant count, then whether the
// test exists, then the answers against it, then the stored values.
std::optional<QString> entryFault(const Entry &e)
{
    // The most answer variants any test's questions may offer.
    constexpr int kMostVariants = 7;
    const QString lead = QStringLiteral("запись не подходит к тесту %1: ").arg(e.NumTst);
    // The variant count is checked before the test lookup, since answersFault measures the answers
    // against it.
    if (e.KolVar < 1 || e.KolVar > kMostVariants)
        return lead + QStringLiteral("вариантов ответа %1, а может быть от 1 до %2").arg(e.KolVar).arg(kMostVariants);
    const auto test = testOfNumber(e.NumTst);
    if (!test)
        return lead + noSuchTest(e.NumTst);
    if (const auto why = answersFault(*test, e.answers, e.KolVar))
        return lead + *why;
    if (const auto why = recordFault(*test, e.record))
        return lead + *why;
    return std::nullopt;
}

// The answers keep their order, and the result items keep the record's order; each column is
// written by its name, not its id, and read back by scoreByName.
QByteArray toJson(const Entry &e)
{
    QJsonArray answers;
    for (qint16 a : e.answers)
        answers.append(int(a));
    QJsonArray record;
    for (const auto &[id, value] : e.record)
        record.append(QJsonObject{{QStringLiteral("column"), QString::fromLatin1(scoreColumn(id).name)},
                                  {QStringLiteral("precision"), precisionName(value.kind())},
                                  {QStringLiteral("value"), scoreValue(value)}});
    const QJsonObject o{
        {QStringLiteral("format"), kFormatVersion},
        {QStringLiteral("database"), e.database},
        {QStringLiteral("workstation"), e.workstation},
        {QStringLiteral("subject"), QJsonObject{{QStringLiteral("KoD"), e.KoD},
                                                {QStringLiteral("Famil"), e.Famil},
                                                {QStringLiteral("Imya"), e.Imya},
                                                {QStringLiteral("Otchest"), e.Otchest}}},
        {QStringLiteral("test"), QJsonObject{{QStringLiteral("NumTst"), e.NumTst},
                                             {QStringLiteral("NamTst"), e.NamTst},
                                             {QStringLiteral("KolVopr"), e.KolVopr},
                                             {QStringLiteral("KolVar"), e.KolVar}}},
        {QStringLiteral("started"), utc(e.started)},
        {QStringLiteral("finished"), utc(e.finished)},
        {QStringLiteral("answers"), answers},
        {QStringLiteral("result"), record},
        {QStringLiteral("AzL"), e.AzL},
        {QStringLiteral("resultText"), e.resultText},
        {QStringLiteral("keyVersion"), e.keyVersion},
    };
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

store::Result<Entry> fromJson(const QByteArray &text, bool *newer)
{
    // `newer` is cleared first, so it is false on every outcome except a newer format.
    if (newer)
        *newer = false;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return bad(QStringLiteral("не текст JSON"));
    const QJsonObject o = doc.object();
    // The format must be a whole number of at least 1.
    const auto format = wholeField(o, QStringLiteral("format"), 1, std::numeric_limits<int>::max());
    if (!format)
        return bad(QStringLiteral("нет версии формата"));
    // A newer format is reported before any other field is checked, so an entry from a newer
    // program is not called damaged.
    if (*format > kFormatVersion) {
        if (newer)
            *newer = true;
        return store::Error{
            QStringLiteral("запись журнала сделана более новой версией программы (формат %1)").arg(*format)};
    }

    Entry e;
    // A missing or non-object "subject" or "test" becomes an empty object, and its fields then
    // fail the check below.
    const QJsonObject subject = o.value(QStringLiteral("subject")).toObject();
    const QJsonObject test = o.value(QStringLiteral("test")).toObject();
    const auto database = textField(o, QStringLiteral("database"));
    const auto workstation = textField(o, QStringLiteral("workstation"));
    const auto kod = wholeField(subject, QStringLiteral("KoD"), std::numeric_limits<qint64>::min() + 1,
                                std::numeric_limits<qint64>::max());
    const auto famil = textField(subject, QStringLiteral("Famil"));
    const auto imya = textField(subject, QStringLiteral("Imya"));
    const auto otchest = textField(subject, QStringLiteral("Otchest"));
    const auto numTst =
        wholeField(test, QStringLiteral("NumTst"), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    const auto namTst = textField(test, QStringLiteral("NamTst"));
    const auto kolVopr = wholeField(test, QStringLiteral("KolVopr"), 0, std::numeric_limits<int>::max());
    const auto kolVar = wholeField(test, QStringLiteral("KolVar"), 0, std::numeric_limits<int>::max());
    const auto started = timeField(o, QStringLiteral("started"));
    const auto finished = timeField(o, QStringLiteral("finished"));
    const auto azl = wholeField(o, QStringLiteral("AzL"), 0, std::numeric_limits<int>::max());
    const auto resultText = textField(o, QStringLiteral("resultText"));
    // All required fields are checked together; any one missing or of the wrong kind rejects the
    // whole entry with one message.
    if (!database || !workstation || !kod || !famil || !imya || !otchest || !numTst || !namTst || !kolVopr || !kolVar ||
        !started || !finished || !azl || !resultText)
        return bad(QStringLiteral("нет поля или оно неверного вида"));
    e.database = *database;
    e.workstation = *workstation;
    e.KoD = *kod;
    e.Famil = *famil;
    e.Imya = *imya;
    e.Otchest = *otchest;
    e.NumTst = int(*numTst);
    e.NamTst = *namTst;
    e.KolVopr = int(*kolVopr);
    e.KolVar = int(*kolVar);
    e.started = *started;
    e.finished = *finished;
    e.AzL = int(*azl);
    e.resultText = *resultText;
    // keyVersion may be absent, leaving the default 1 from Entry; present but not a whole number
    // of at least 0, it is an error.
    if (o.contains(QStringLiteral("keyVersion"))) {
        const auto version = wholeField(o, QStringLiteral("keyVersion"), 0, std::numeric_limits<int>::max());
        if (!version)
            return bad(QStringLiteral("версия ключа"));
        e.keyVersion = int(*version);
    }

    const QJsonValue answers = o.value(QStringLiteral("answers"));
    // There must be exactly one answer per question, KolVopr of them.
    if (!answers.isArray() || answers.toArray().size() != e.KolVopr)
        return bad(QStringLiteral("ответы"));
    for (const QJsonValueConstRef a : answers.toArray()) {
        // A non-number or a non-integral number becomes -1; each answer must lie from 0 to 7, with
        // 0 meaning none chosen.
        const qint64 n = a.isDouble() ? a.toInteger(-1) : -1;
        if (n < 0 || n > 7)
            return bad(QStringLiteral("ответы"));
        e.answers.append(static_cast<qint16>(n));
    }

    const QJsonValue record = o.value(QStringLiteral("result"));
    if (!record.isArray())
        return bad(QStringLiteral("результат"));
    // An item that is not an object gives an empty object, whose missing column rejects it; a
    // column name scoreByName does not know is rejected too.
    for (const QJsonValueConstRef item : record.toArray()) {
        const auto column = textField(item.toObject(), QStringLiteral("column"));
        const auto id = column ? scoreByName(*column) : std::nullopt;
        const auto value = scoreField(item.toObject());
        if (!id || !value)
            return bad(QStringLiteral("результат"));
        // Items are kept in file order, matching what toJson wrote.
        e.record.append({*id, *value});
    }
    return e;
}

} // namespace journal
