// The exported sheets as an Excel workbook: numbers as numbers, dates as dates, texts as text cells (never a
// formula), the header row frozen and filtered.
#include "XlsxWriter.h"

#include <QDir>

#include <xlsxwriter.h>

namespace exporting {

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
        lxw_workbook_free(m_book);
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
                        QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(error))) + QLatin1Char(')')};
}

store::Result<void> XlsxWriter::open()
{
    auto file = Target::create(m_target, m_ifExists);
    if (!file)
        return file.error();
    m_file = std::move(file.value());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(m_file->temporaryPath());
    m_book = workbook_new_opt(name.constData(), &options);
    if (!m_book)
        return failed(LXW_ERROR_MEMORY_MALLOC_FAILED);
    m_header = workbook_add_format(m_book);
    format_set_bold(m_header);
    format_set_text_wrap(m_header);
    format_set_align(m_header, LXW_ALIGN_VERTICAL_TOP);
    m_date = workbook_add_format(m_book);
    format_set_num_format(m_date, "dd.mm.yyyy");
    return {};
}

store::Result<void> XlsxWriter::beginSheet(const SheetHeader &header)
{
    if (!m_book)
        if (auto opened = open(); !opened)
            return opened;
    m_sheet = workbook_add_worksheet(m_book, header.title.toUtf8().constData());
    if (!m_sheet)
        return failed(LXW_ERROR_MEMORY_MALLOC_FAILED);
    m_row = 0;
    m_columns = static_cast<quint16>(header.columns.size());
    for (qsizetype c = 0; c < header.widths.size(); ++c)
        worksheet_set_column(m_sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), header.widths[c], nullptr);
    worksheet_freeze_panes(m_sheet, 1, 0);
    for (qsizetype c = 0; c < header.columns.size(); ++c)
        if (const lxw_error e = worksheet_write_string(m_sheet, 0, static_cast<lxw_col_t>(c),
                                                       header.columns[c].toUtf8().constData(), m_header))
            return failed(e);
    m_row = 1;
    return {};
}

store::Result<void> XlsxWriter::addRow(std::span<const Cell> cells)
{
    for (size_t c = 0; c < cells.size(); ++c) {
        const Cell &cell = cells[c];
        const auto col = static_cast<lxw_col_t>(c);
        lxw_error e = LXW_NO_ERROR;
        switch (cell.kind) {
        case Cell::Kind::Empty:
            break;
        case Cell::Kind::Whole:
            e = worksheet_write_number(m_sheet, m_row, col, static_cast<double>(cell.whole), nullptr);
            break;
        case Cell::Kind::Number:
            e = worksheet_write_number(m_sheet, m_row, col, cell.number, nullptr);
            break;
        case Cell::Kind::Date:
            if (cell.date.year() >= 1900 && cell.date.year() <= 9999) {
                lxw_datetime dt{cell.date.year(), cell.date.month(), cell.date.day(), 0, 0, 0.0};
                e = worksheet_write_datetime(m_sheet, m_row, col, &dt, m_date);
            } else {
                e = worksheet_write_string(m_sheet, m_row, col,
                                           cell.date.toString(QStringLiteral("dd.MM.yyyy")).toUtf8().constData(),
                                           nullptr);
            }
            break;
        case Cell::Kind::Text:
            // A string cell: whatever it begins with, a spreadsheet shows it and never runs it.
            e = worksheet_write_string(m_sheet, m_row, col, cell.text.toUtf8().constData(), nullptr);
            break;
        }
        if (e != LXW_NO_ERROR)
            return failed(e);
    }
    ++m_row;
    return {};
}

store::Result<void> XlsxWriter::endSheet()
{
    if (m_columns > 0)
        if (const lxw_error e = worksheet_autofilter(m_sheet, 0, 0, m_row - 1, m_columns - 1))
            return failed(e);
    return {};
}

store::Result<QStringList> XlsxWriter::finish()
{
    if (!m_book)
        if (auto opened = open(); !opened)
            return opened.error();
    const lxw_error e = workbook_close(m_book);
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
