// Reading answer sheets from CSV with libcsv, row by row, keeping the line on which each row begins.
#include "AnswerSheet.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <csv.h>

#include <array>
#include <optional>
#include <utility>

namespace scorer {

namespace {

constexpr std::array<QStringView, 3> kHeaderIds{u"id", u"ид", u"идентификатор"};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Spreadsheets in a Russian locale separate cells with semicolons; a file of theirs has more of them than commas
// in its first row, quotes aside.
unsigned char detectDelimiter(QByteArrayView bytes)
{
    int commas = 0;
    int semicolons = 0;
    bool quoted = false;
    bool begun = false;
    for (char c : bytes) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r') && begun)
            break;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == ';')
            ++semicolons;
        begun = begun || !isBlank(c);
    }
    return semicolons > commas ? ';' : ',';
}

bool decodeUtf8(const QByteArray &bytes, QString &out)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = decoder(bytes);
    return !decoder.hasError();
}

bool isAsciiDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A whole number, perhaps with a sign: such a cell is an answer number, in range or not.
bool isWholeNumber(QStringView s)
{
    if (s.startsWith(u'-') || s.startsWith(u'+'))
        s = s.mid(1);
    return isAsciiDigits(s);
}

// An identifier is printed on a line of its own, so it must not break that line.
bool hasControl(QStringView s)
{
    for (QChar c : s) {
        const auto cat = c.category();
        if (cat == QChar::Other_Control || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}

// An identifier of nothing but blanks and invisible format characters (zero-width space, byte order mark, direction
// marks) would look empty on the printed line.
bool looksEmpty(QStringView s)
{
    for (QChar c : s)
        if (!c.isSpace() && c.category() != QChar::Other_Format)
            return false;
    return true;
}

// A cell as a fault quotes it: at most kMostQuotedChars characters, control characters shown as a replacement mark.
QString quoted(const QString &cell)
{
    QString shown;
    qsizetype i = 0;
    for (; i < cell.size() && shown.size() < kMostQuotedChars; ++i) {
        const QChar c = cell[i];
        shown += c.category() == QChar::Other_Control ? QChar(QChar::ReplacementCharacter) : c;
    }
    if (i < cell.size() && cell[i].isLowSurrogate()) // never half a character
        shown += cell[i++];
    if (i < cell.size())
        shown += QStringLiteral("…");
    return shown;
}

// The test a header cell names, "тест=10" or "test = 10"; null when the cell names none.
std::optional<QString> namedTest(const QString &cell)
{
    static const QRegularExpression named(QStringLiteral("^(?:тест|test)\\s*=\\s*(.*)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = named.match(cell);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

class Reader {
public:
    explicit Reader(const SheetForm &form) : m_form(form) {}

    SheetRead read(QByteArrayView bytes)
    {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes = bytes.sliced(3);

        csv_parser parser;
        if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
            m_out.faults.append({0, QStringLiteral("не хватило памяти для чтения файла")});
            return std::move(m_out);
        }
        csv_set_delim(&parser, detectDelimiter(bytes));

        const qsizetype size = bytes.size();
        for (qsizetype i = 0; i < size && !m_stopped; ++i) {
            const char c = bytes[i];
            if (m_rowLine == 0 && !isBlank(c))
                m_rowLine = m_line;
            if (csv_parse(&parser, &c, 1, onCell, onRowEnd, this) != 1) {
                parseFault(csv_error(&parser), m_line);
                break;
            }
            // A lone CR ends a line as well as LF and CR LF do.
            if (c == '\n' || (c == '\r' && (i + 1 == size || bytes[i + 1] != '\n')))
                ++m_line;
        }
        m_finishing = true;
        if (!m_stopped && csv_fini(&parser, onCell, onRowEnd, this) != 0)
            parseFault(csv_error(&parser), m_rowLine > 0 ? m_rowLine : m_line);
        csv_free(&parser);

        if (m_out.rows.isEmpty() && m_out.faults.isEmpty())
            m_out.faults.append({0, QStringLiteral("в файле нет ни одного бланка с ответами")});
        return std::move(m_out);
    }

private:
    static void onCell(void *data, size_t len, void *self)
    {
        static_cast<Reader *>(self)->cell(static_cast<const char *>(data), len);
    }
    static void onRowEnd(int, void *self) { static_cast<Reader *>(self)->rowEnd(); }

    void cell(const char *data, size_t len)
    {
        // Cells beyond those a sheet can hold are only counted: their number is all the fault needs.
        if (m_cells.size() <= m_form.answers)
            m_cells.append(data ? QByteArray(data, static_cast<qsizetype>(len)) : QByteArray());
        ++m_cellCount;
        m_allEmpty = m_allEmpty && QByteArrayView(data, static_cast<qsizetype>(len)).trimmed().isEmpty();
    }

    void rowEnd()
    {
        const int line = m_rowLine > 0 ? m_rowLine : m_line;
        if (!m_allEmpty) {
            const bool first = !m_seenRow;
            m_seenRow = true;
            if (auto fault = takeRow(line, first))
                m_out.faults.append({line, *fault});
        }
        m_cells.clear();
        m_cellCount = 0;
        m_allEmpty = true;
        m_rowLine = 0;
    }

    // Checks the row and keeps it; the fault, if any, otherwise.
    std::optional<QString> takeRow(int line, bool first)
    {
        QVector<QString> text;
        text.reserve(m_cells.size());
        for (const QByteArray &raw : std::as_const(m_cells)) {
            QString s;
            if (!decodeUtf8(raw, s))
                return QStringLiteral("текст не в кодировке UTF-8 (сохраните файл в UTF-8)");
            text.append(s.trimmed());
        }

        if (first) {
            const QString head = text.value(0).toCaseFolded();
            for (QStringView id : kHeaderIds)
                if (head == id)
                    return headerFault(text);
        }

        SheetRow row;
        row.line = line;
        row.id = text.value(0);
        if (row.id.isEmpty())
            return QStringLiteral("не указан идентификатор (первая ячейка пуста)");
        if (looksEmpty(row.id))
            return QStringLiteral("не указан идентификатор (в первой ячейке только невидимые знаки)");
        if (hasControl(row.id))
            return QStringLiteral("в идентификаторе есть перевод строки или управляющий знак");

        const qsizetype given = m_cellCount - 1;
        if (given != m_form.answers)
            return QStringLiteral("число ответов %1, а вопросов в тесте %2").arg(given).arg(m_form.answers);

        row.answers.reserve(m_form.answers);
        for (int q = 1; q <= m_form.answers; ++q) {
            const QString &cell = text[q];
            if (cell.isEmpty())
                return QStringLiteral("нет ответа на вопрос %1").arg(q);
            if (!isWholeNumber(cell))
                return QStringLiteral("ответ на вопрос %1 «%2» — не целое число").arg(QString::number(q), quoted(cell));
            bool ok = false;
            const qlonglong value = cell.toLongLong(&ok);
            if (!ok || value < 1 || value > m_form.maxAnswer)
                return QStringLiteral("ответ на вопрос %1 равен %2, а допустимы ответы от 1 до %3")
                    .arg(QString::number(q), quoted(cell), QString::number(m_form.maxAnswer));
            row.answers.append(static_cast<qint16>(value));
        }
        m_out.rows.append(std::move(row));
        return std::nullopt;
    }

    // A header that names its test must name the test being scored.
    std::optional<QString> headerFault(const QVector<QString> &cells) const
    {
        for (qsizetype c = 1; c < cells.size(); ++c) {
            const std::optional<QString> named = namedTest(cells[c]);
            if (!named)
                continue;
            bool number = false;
            const int numTst = named->toInt(&number);
            if (!number)
                return QStringLiteral("в заголовке номер теста «%1» — не целое число").arg(quoted(*named));
            if (m_form.numTst != 0 && numTst != m_form.numTst)
                return QStringLiteral("бланки заполнены для теста %1 (так указано в заголовке), а оценивается тест %2")
                    .arg(numTst)
                    .arg(m_form.numTst);
        }
        return std::nullopt;
    }

    void parseFault(int error, int line)
    {
        m_stopped = true;
        QString text;
        switch (error) {
        case CSV_EPARSE:
            text = m_finishing ? QStringLiteral("кавычка не закрыта до конца файла")
                               : QStringLiteral("кавычки стоят неверно (кавычка внутри ячейки без кавычек "
                                                "или знак сразу после закрывающей кавычки)");
            break;
        case CSV_ENOMEM:
        case CSV_ETOOBIG:
            text = QStringLiteral("ячейка слишком велика, чтобы её прочитать");
            break;
        default:
            text = QStringLiteral("текст CSV не удалось разобрать");
            break;
        }
        m_out.faults.append({line, text});
    }

    const SheetForm &m_form;
    SheetRead m_out;
    QVector<QByteArray> m_cells;
    qsizetype m_cellCount = 0;
    bool m_allEmpty = true;
    bool m_seenRow = false;
    int m_line = 1;
    int m_rowLine = 0; // the line on which the current row began; 0 before its first character
    bool m_stopped = false;
    bool m_finishing = false;
};

} // namespace

SheetRead readAnswerSheet(QByteArrayView bytes, const SheetForm &form)
{
    return Reader(form).read(bytes);
}

QString describeFault(const QString &fileName, const SheetFault &fault)
{
    if (fault.line > 0)
        return QStringLiteral("Файл «%1», строка %2: %3.").arg(fileName, QString::number(fault.line), fault.fault);
    return QStringLiteral("Файл «%1»: %2.").arg(fileName, fault.fault);
}

} // namespace scorer
