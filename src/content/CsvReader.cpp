// CSV parsing through libcsv, with the line numbers that the messages to the user need.
#include "CsvReader.h"

#include <QFile>
#include <QStringDecoder>

#include <csv.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace content {
namespace {

// libcsv hands over fields and row ends through callbacks; this collects them and keeps track of lines.
struct Collector {
    int currentLine = 1; // the line being fed to the parser
    int rowStart = 1;    // the line on which the row being read began
    QStringList fields;
    QVector<CsvRow> rows; // every row, blank ones included, header first
};

void onField(void *data, size_t len, void *user)
{
    auto *c = static_cast<Collector *>(user);
    c->fields << QString::fromUtf8(static_cast<const char *>(data), static_cast<qsizetype>(len)).trimmed();
}

void onRowEnd(int, void *user)
{
    auto *c = static_cast<Collector *>(user);
    c->rows.push_back({c->rowStart, c->fields});
    c->fields.clear();
    c->rowStart = c->currentLine + 1;
}

bool isBlank(const QStringList &fields)
{
    for (const QString &f : fields)
        if (!f.isEmpty())
            return false;
    return true;
}

// The first line that is not valid UTF-8, or 0.
int firstBadUtf8Line(const QByteArray &data)
{
    int line = 1;
    qsizetype start = 0;
    while (start <= data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString decoded = decoder.decode(QByteArrayView(data.constData() + start, end - start));
        if (decoder.hasError())
            return line;
        ++line;
        start = end + 1;
    }
    return 0;
}

char chooseSeparator(const QByteArray &data)
{
    const qsizetype eol = data.indexOf('\n');
    const QByteArray first = eol < 0 ? data : data.left(eol);
    return first.count(';') > first.count(',') ? ';' : ',';
}

} // namespace

QString faultAt(const QString &file, int line, const QString &what)
{
    return QStringLiteral("%1, строка %2: %3").arg(file, QString::number(line), what);
}

QString faultIn(const QString &file, const QString &what)
{
    return QStringLiteral("%1: %2").arg(file, what);
}

store::Result<CsvTable> readCsv(const QString &path)
{
    // Opened without blocking, so a FIFO in the folder cannot hang the tool; what was opened is then checked to be a
    // regular file, so a link to a device is refused rather than read without end.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            return store::Error{faultIn(path, QStringLiteral("файл не найден"))};
        return store::Error{
            faultIn(path, QStringLiteral("файл не удаётся прочитать (%1)").arg(QString::fromLocal8Bit(strerror(err))))};
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return store::Error{faultIn(path, QStringLiteral("файл не удаётся прочитать (%1)").arg(f.errorString()))};
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return store::Error{
            faultIn(path, QStringLiteral("это не обычный файл (папка, устройство или канал); нужен файл CSV"))};
    const QString tooBig = QStringLiteral("файл больше %1 МиБ: это не файл содержимого базы данных")
                               .arg(kMostContentBytes / (qint64(1024) * 1024));
    if (st.st_size > kMostContentBytes)
        return store::Error{faultIn(path, tooBig)};
    QByteArray data = f.read(st.st_size);
    // A file that grows while it is read is still read only up to the bound.
    while (data.size() <= kMostContentBytes) {
        const QByteArray more = f.read(qint64(64) * 1024);
        if (more.isEmpty())
            break;
        data += more;
    }
    if (data.size() > kMostContentBytes)
        return store::Error{faultIn(path, tooBig)};
    if (f.error() != QFileDevice::NoError)
        return store::Error{faultIn(path, QStringLiteral("файл не удаётся прочитать (%1)").arg(f.errorString()))};
    return parseCsv(data, path);
}

store::Result<CsvTable> parseCsv(const QByteArray &raw, const QString &file)
{
    QByteArray data = raw;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    // Lines may end the Windows way (CR LF) or the old Macintosh way (a bare CR); counted as one kind, the
    // line numbers in the messages are those a spreadsheet or an editor shows.
    data.replace("\r\n", "\n");
    data.replace('\r', '\n');
    if (const int bad = firstBadUtf8Line(data); bad > 0)
        return store::Error{
            faultAt(file, bad, QStringLiteral("текст не в кодировке UTF-8; сохраните файл как «CSV (UTF-8)»"))};

    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0)
        return store::Error{faultIn(file, QStringLiteral("не хватает памяти для разбора файла"))};
    csv_set_delim(&parser, static_cast<unsigned char>(chooseSeparator(data)));
    struct Free {
        csv_parser *p;
        ~Free() { csv_free(p); }
    } freeParser{&parser};

    Collector c;
    const auto syntaxFault = [&](int line) {
        const int err = csv_error(&parser);
        const QString what = err == CSV_EPARSE
                                 ? QStringLiteral("нарушен формат CSV: кавычка внутри поля без кавычек или текст "
                                                  "после закрывающей кавычки (кавычку в тексте пишут двойной: \"\")")
                                 : QStringLiteral("файл не удаётся разобрать (не хватает памяти)");
        return store::Error{faultAt(file, line, what)};
    };

    // Fed a line at a time so that every row end is known to fall on the line being fed.
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        end = end < 0 ? data.size() : end + 1;
        QByteArray line = data.mid(start, end - start);
        if (line.endsWith("\r\n"))
            line.remove(line.size() - 2, 1);
        if (csv_parse(&parser, line.constData(), static_cast<size_t>(line.size()), onField, onRowEnd, &c) !=
            static_cast<size_t>(line.size()))
            return syntaxFault(c.currentLine);
        if (end < data.size() || data.endsWith('\n'))
            ++c.currentLine;
        start = end;
    }
    const int lastLine = c.currentLine;
    if (csv_fini(&parser, onField, onRowEnd, &c) != 0) {
        if (csv_error(&parser) == CSV_EPARSE)
            return store::Error{faultAt(file, c.rowStart,
                                        QStringLiteral("нарушен формат CSV: кавычка, открытая в этой строке, "
                                                       "не закрыта до конца файла"))};
        return syntaxFault(lastLine);
    }

    CsvTable table;
    bool haveHeader = false;
    for (CsvRow &row : c.rows) {
        if (isBlank(row.fields))
            continue;
        if (!haveHeader) {
            table.headerLine = row.line;
            table.header = row.fields;
            haveHeader = true;
            continue;
        }
        if (row.fields.size() != table.header.size())
            return store::Error{faultAt(file, row.line,
                                        QStringLiteral("в строке %1 полей, а в заголовке %2 (лишний или пропущенный "
                                                       "разделитель)")
                                            .arg(row.fields.size())
                                            .arg(table.header.size()))};
        table.rows.push_back(std::move(row));
    }
    if (!haveHeader)
        return store::Error{faultIn(file, QStringLiteral("файл пуст: нет строки заголовка"))};
    return table;
}

} // namespace content
