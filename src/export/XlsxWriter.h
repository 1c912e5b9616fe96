// Sheets written as one Excel workbook (.xlsx) with libxlsxwriter in its constant-memory mode: each row goes to
// disk as soon as the next one begins, so the size of the database does not matter.
#pragma once

#include "SheetWriter.h"
#include "Target.h"

#include <QStringList>

#include <locale.h>
#include <memory>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace exporting {

struct XlsxLibrary;

// The most characters a workbook's cell holds; a longer text is cut to it, ending in kCutMark.
inline constexpr qsizetype kMaxCellText = 32767;
inline constexpr QStringView kCutMark = u" […обрезано]";

class XlsxWriter : public SheetWriter {
public:
    XlsxWriter(QString target, IfExists ifExists);
    ~XlsxWriter() override;
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    store::Result<void> beginSheet(const SheetHeader &header) override;
    store::Result<void> addRow(std::span<const Cell> cells) override;
    store::Result<void> endSheet() override;
    store::Result<QStringList> finish() override;
    // Each cell cut to the workbook's limit: sheet, row named by its first cells, and column.
    QStringList notices() const override;

private:
    store::Result<void> writeText(quint16 col, const QString &text);
    store::Result<void> open();
    store::Error failed(int error) const;

    QString m_target;
    IfExists m_ifExists;
    std::unique_ptr<XlsxLibrary> m_lib; // opened with the first workbook
    std::unique_ptr<Target> m_file;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_header = nullptr;
    lxw_format *m_date = nullptr;
    quint32 m_row = 0;
    quint16 m_columns = 0;
    SheetHeader m_sheetHeader;
    std::span<const Cell> m_cells; // the row being written
    QStringList m_cut;
    // The library prints numbers with the C library, which follows the locale: a Russian one would write
    // "0,27" into the file. The writer's thread reads numbers in the C locale while the writer lives.
    locale_t m_cLocale = nullptr;
    locale_t m_previousLocale = nullptr;
};

} // namespace exporting
