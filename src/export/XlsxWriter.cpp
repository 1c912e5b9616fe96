// The exported sheets as an Excel workbook: numbers as numbers, dates as dates, texts as text cells (never a
// formula), the header row and the names frozen and filtered, the columns as wide as their headers' words, printed
// across A4 pages as wide as the sheet.
#include "XlsxWriter.h"

#include <QDir>

#include <xlsxwriter.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace exporting {

// libxlsxwriter is opened with the first workbook, not when the program starts: it and the libraries it brings along
// would add a third to the work of starting the program, and most sessions never write a workbook. The library
// opened is the one the program was built against (its soname, taken from it when the program was built).
#define EVRIMO_XLSX_FUNCTIONS(X)                                                                                       \
    X(workbook_new_opt)                                                                                                \
    X(workbook_add_format)                                                                                             \
    X(workbook_add_worksheet)                                                                                          \
    X(workbook_close)                                                                                                  \
    X(lxw_workbook_free)                                                                                               \
    X(lxw_strerror)                                                                                                    \
    X(format_set_align)                                                                                                \
    X(format_set_bold)                                                                                                 \
    X(format_set_num_format)                                                                                           \
    X(format_set_text_wrap)                                                                                            \
    X(worksheet_autofilter)                                                                                            \
    X(worksheet_fit_to_pages)                                                                                          \
    X(worksheet_freeze_panes)                                                                                          \
    X(worksheet_repeat_columns)                                                                                        \
    X(worksheet_repeat_rows)                                                                                           \
    X(worksheet_set_column)                                                                                            \
    X(worksheet_set_landscape)                                                                                         \
    X(worksheet_set_paper)                                                                                             \
    X(worksheet_set_row)                                                                                               \
    X(worksheet_write_datetime)                                                                                        \
    X(worksheet_write_number)                                                                                          \
    X(worksheet_write_string)

struct XlsxLibrary {
// `f` names a member, which cannot stand in parentheses.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define EVRIMO_XLSX_MEMBER(f) decltype(&::f) f = nullptr;
    EVRIMO_XLSX_FUNCTIONS(EVRIMO_XLSX_MEMBER)
#undef EVRIMO_XLSX_MEMBER

    XlsxLibrary() = default;
    XlsxLibrary(const XlsxLibrary &) = delete;
    XlsxLibrary &operator=(const XlsxLibrary &) = delete;
    ~XlsxLibrary()
    {
        if (m_handle)
            dlclose(m_handle);
    }

    // The library with every function the writer calls; null, with the reason in `why`, when it cannot be had.
    static std::unique_ptr<XlsxLibrary> open(QString *why)
    {
        auto lib = std::make_unique<XlsxLibrary>();
        lib->m_handle = dlopen(EVRIMO_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!lib->m_handle) {
            *why = QStringLiteral("библиотека " EVRIMO_XLSXWRITER_SONAME " не найдена (пакет libxlsxwriter).");
            return nullptr;
        }
#define EVRIMO_XLSX_RESOLVE(f)                                                                                         \
    lib->f = reinterpret_cast<decltype(&::f)>(dlsym(lib->m_handle, #f));                                               \
    if (!lib->f) {                                                                                                     \
        *why = QStringLiteral("в библиотеке " EVRIMO_XLSXWRITER_SONAME " нет функции " #f ".");                        \
        return nullptr;                                                                                                \
    }
        EVRIMO_XLSX_FUNCTIONS(EVRIMO_XLSX_RESOLVE)
#undef EVRIMO_XLSX_RESOLVE
        return lib;
    }

private:
    void *m_handle = nullptr;
};
#undef EVRIMO_XLSX_FUNCTIONS

namespace {

// Excel's largest number; a larger one is written as its text.
constexpr double kLargestNumber = 9.99999999999999e307;
// Excel keeps fifteen significant digits: a whole number of more is written as its text, so that no digit is lost.
constexpr qint64 kLargestExactWhole = 999'999'999'999'999;

// Points per line of the header's bold 11-point text, and the widths of its letters in the sheet's character units
// (the width of a digit): a bold Cyrillic letter is wider than a digit.
constexpr double kLineHeight = 15;
constexpr double kLetterWidth = 1.2;
// Room a column keeps beside its text.
constexpr double kColumnPadding = 2;

double widthOf(const QString &word)
{
    return static_cast<double>(word.size()) * kLetterWidth;
}

// A column as wide as its given width and its header's longest word, so that no word is broken.
double columnWidth(const QString &header, int given)
{
    double width = given;
    for (const QString &word : header.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        width = std::max(width, widthOf(word) + kColumnPadding);
    return std::ceil(width);
}

// The lines the header takes in a column of `width`, its words wrapped at blanks.
int headerLines(const QString &header, double width)
{
    const double room = width - kColumnPadding;
    int lines = 1;
    double used = 0;
    for (const QString &word : header.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const double w = widthOf(word);
        if (used > 0 && used + kLetterWidth + w > room) {
            ++lines;
            used = w;
        } else {
            used += (used > 0 ? kLetterWidth : 0) + w;
        }
    }
    return lines;
}

// At most `room` characters of the text, never half of a pair of surrogates.
QString cutTo(const QString &text, qsizetype room)
{
    qsizetype end = std::min(room, text.size());
    if (end > 0 && end < text.size() && text[end - 1].isHighSurrogate())
        --end;
    return text.left(end);
}

} // namespace

XlsxWriter::XlsxWriter(QString target, IfExists ifExists) : m_target(std::move(target)), m_ifExists(ifExists)
{
    m_cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    if (m_cLocale)
        m_previousLocale = uselocale(m_cLocale);
}

XlsxWriter::~XlsxWriter()
{
    // An abandoned workbook is freed without being written; its temporary goes with m_file.
    if (m_book)
        m_lib->lxw_workbook_free(m_book);
    if (m_cLocale) {
        uselocale(m_previousLocale);
        freelocale(m_cLocale);
    }
}

store::Error XlsxWriter::failed(int error) const
{
    const QString path = QDir::toNativeSeparators(m_file ? m_file->path() : m_target);
    if (error == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
        return store::Error{path + QStringLiteral(": строк больше, чем вмещает лист Excel (%1)").arg(LXW_ROW_MAX)};
    return store::Error{path + QStringLiteral(": не удалось записать книгу Excel (") +
                        QString::fromUtf8(m_lib->lxw_strerror(static_cast<lxw_error>(error))) + QLatin1Char(')')};
}

store::Result<void> XlsxWriter::open()
{
    if (!m_lib) {
        QString why;
        m_lib = XlsxLibrary::open(&why);
        if (!m_lib)
            return store::Error{QDir::toNativeSeparators(m_target) + QStringLiteral(": книга Excel не записана: ") +
                                why};
    }
    auto file = Target::create(m_target, m_ifExists);
    if (!file)
        return file.error();
    m_file = std::move(file.value());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(m_file->temporaryPath());
    m_book = m_lib->workbook_new_opt(name.constData(), &options);
    if (!m_book)
        return failed(LXW_ERROR_MEMORY_MALLOC_FAILED);
    m_header = m_lib->workbook_add_format(m_book);
    m_lib->format_set_bold(m_header);
    m_lib->format_set_text_wrap(m_header);
    m_lib->format_set_align(m_header, LXW_ALIGN_VERTICAL_TOP);
    m_date = m_lib->workbook_add_format(m_book);
    m_lib->format_set_num_format(m_date, "dd.mm.yyyy");
    return {};
}

store::Result<void> XlsxWriter::beginSheet(const SheetHeader &header)
{
    if (!m_book)
        if (auto opened = open(); !opened)
            return opened;
    m_sheet = m_lib->workbook_add_worksheet(m_book, header.title.toUtf8().constData());
    if (!m_sheet)
        return failed(LXW_ERROR_MEMORY_MALLOC_FAILED);
    m_sheetHeader = header;
    m_row = 0;
    m_columns = static_cast<quint16>(header.columns.size());
    // Each column as wide as its header's words; the header row as tall as its most wrapped header.
    int lines = 1;
    for (qsizetype c = 0; c < header.columns.size(); ++c) {
        const double width = columnWidth(header.columns[c], c < header.widths.size() ? header.widths[c] : 0);
        m_lib->worksheet_set_column(m_sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr);
        lines = std::max(lines, headerLines(header.columns[c], width));
    }
    if (const lxw_error e = m_lib->worksheet_set_row(m_sheet, 0, lines * kLineHeight + 3, nullptr))
        return failed(e);
    // The header and the columns that name a row stay in view and are printed on every page; the pages are A4
    // across, as wide as the sheet.
    const int frozen = std::clamp(header.nameColumns, 0, static_cast<int>(m_columns));
    m_lib->worksheet_freeze_panes(m_sheet, 1, static_cast<lxw_col_t>(frozen));
    m_lib->worksheet_set_landscape(m_sheet);
    m_lib->worksheet_set_paper(m_sheet, 9);
    m_lib->worksheet_fit_to_pages(m_sheet, 1, 0);
    if (const lxw_error e = m_lib->worksheet_repeat_rows(m_sheet, 0, 0))
        return failed(e);
    if (frozen > 0)
        if (const lxw_error e = m_lib->worksheet_repeat_columns(m_sheet, 0, static_cast<lxw_col_t>(frozen - 1)))
            return failed(e);
    for (qsizetype c = 0; c < header.columns.size(); ++c)
        if (const lxw_error e = m_lib->worksheet_write_string(m_sheet, 0, static_cast<lxw_col_t>(c),
                                                              header.columns[c].toUtf8().constData(), m_header))
            return failed(e);
    m_row = 1;
    return {};
}

store::Result<void> XlsxWriter::writeText(quint16 col, const QString &text)
{
    QString shown = text;
    if (text.size() > kMaxCellText) {
        // Longer than a cell holds: cut, marked, and named in the notices.
        shown = cutTo(text, kMaxCellText - kCutMark.size()) + kCutMark;
        QStringList names;
        for (int c = 0; c < m_sheetHeader.nameColumns && c < static_cast<int>(m_cells.size()); ++c) {
            const Cell &cell = m_cells[static_cast<size_t>(c)];
            QString name = cell.kind == Cell::Kind::Whole  ? QString::number(cell.whole)
                           : cell.kind == Cell::Kind::Text ? cell.text
                                                           : QString();
            if (name.size() > 40)
                name = cutTo(name, 40) + QStringLiteral("…");
            if (!name.isEmpty())
                names << name;
        }
        const QString column = col < m_sheetHeader.columns.size() ? m_sheetHeader.columns[col] : QString();
        m_cut << m_sheetHeader.title + QStringLiteral(", строка ") + QString::number(m_row + 1) +
                     (names.isEmpty() ? QString() : QStringLiteral(" (") + names.join(u' ') + QLatin1Char(')')) +
                     QStringLiteral(": столбец «") + column + QStringLiteral("», было ") +
                     QString::number(text.size()) + QStringLiteral(" знаков");
    }
    if (const lxw_error e = m_lib->worksheet_write_string(m_sheet, m_row, col, shown.toUtf8().constData(), nullptr))
        return failed(e);
    return {};
}

QStringList XlsxWriter::notices() const
{
    if (m_cut.isEmpty())
        return {};
    return QStringList{QStringLiteral("Тексты длиннее %1 знаков (больше не вмещает ячейка Excel) обрезаны, в конце "
                                      "ячейки стоит «%2»:")
                           .arg(kMaxCellText)
                           .arg(kCutMark.trimmed())} +
           m_cut;
}

store::Result<void> XlsxWriter::addRow(std::span<const Cell> cells)
{
    m_cells = cells;
    for (size_t c = 0; c < cells.size(); ++c) {
        const Cell &cell = cells[c];
        const auto col = static_cast<lxw_col_t>(c);
        lxw_error e = LXW_NO_ERROR;
        switch (cell.kind) {
        case Cell::Kind::Empty:
            break;
        case Cell::Kind::Whole:
            if (cell.whole >= -kLargestExactWhole && cell.whole <= kLargestExactWhole)
                e = m_lib->worksheet_write_number(m_sheet, m_row, col, static_cast<double>(cell.whole), nullptr);
            else
                e = m_lib->worksheet_write_string(m_sheet, m_row, col, QByteArray::number(cell.whole).constData(),
                                                  nullptr);
            break;
        case Cell::Kind::Number:
            if (std::abs(cell.number) <= kLargestNumber)
                e = m_lib->worksheet_write_number(m_sheet, m_row, col, cell.number, nullptr);
            else
                e = m_lib->worksheet_write_string(m_sheet, m_row, col, cell.decimal.constData(), nullptr);
            break;
        case Cell::Kind::Date:
            if (cell.date.year() >= 1900 && cell.date.year() <= 9999) {
                lxw_datetime dt{cell.date.year(), cell.date.month(), cell.date.day(), 0, 0, 0.0};
                e = m_lib->worksheet_write_datetime(m_sheet, m_row, col, &dt, m_date);
            } else {
                e = m_lib->worksheet_write_string(m_sheet, m_row, col,
                                                  cell.date.toString(QStringLiteral("dd.MM.yyyy")).toUtf8().constData(),
                                                  nullptr);
            }
            break;
        case Cell::Kind::Text:
            // A string cell: whatever it begins with, a spreadsheet shows it and never runs it.
            if (auto written = writeText(col, cell.text); !written)
                return written;
            break;
        }
        if (e != LXW_NO_ERROR)
            return failed(e);
    }
    m_cells = {};
    ++m_row;
    return {};
}

store::Result<void> XlsxWriter::endSheet()
{
    if (m_columns > 0)
        if (const lxw_error e = m_lib->worksheet_autofilter(m_sheet, 0, 0, m_row - 1, m_columns - 1))
            return failed(e);
    return {};
}

store::Result<QStringList> XlsxWriter::finish()
{
    if (!m_book)
        if (auto opened = open(); !opened)
            return opened.error();
    const lxw_error e = m_lib->workbook_close(m_book);
    m_book = nullptr;
    if (e != LXW_NO_ERROR)
        return failed(e);
    auto placed = m_file->place();
    if (!placed)
        return placed.error();
    m_file.reset();
    return QStringList{placed.value()};
}

} // namespace exporting
