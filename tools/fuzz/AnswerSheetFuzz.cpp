// Fuzzes the answer-sheet reader: any bytes must give rows that keep the sheet's form, or faults, never a crash.
#include "AnswerSheet.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first two bytes choose the form, so short and long sheets, narrow and wide answer ranges all get fuzzed.
    // The first byte also chooses the test being scored, which a header may name ("тест=N") or contradict.
    if (size < 2)
        return 0;
    const scorer::SheetForm form{data[0] % 12, 1 + data[1] % 7, data[0] / 12 % 14};
    const QByteArrayView text(reinterpret_cast<const char *>(data + 2), static_cast<qsizetype>(size - 2));

    const scorer::SheetRead read = scorer::readAnswerSheet(text, form);

    const qsizetype lines = text.count('\n') + text.count('\r') + 1;
    require(!read.rows.isEmpty() || !read.faults.isEmpty());
    int previous = 0;
    for (const scorer::SheetRow &row : read.rows) {
        require(row.line > previous && row.line <= lines);
        previous = row.line;
        require(!row.id.isEmpty() && row.id == row.id.trimmed());
        require(!row.id.contains(u'\n') && !row.id.contains(u'\r'));
        bool visible = false; // an identifier of invisible characters only is refused as empty
        for (QChar c : row.id)
            visible = visible || (!c.isSpace() && c.category() != QChar::Other_Format);
        require(visible);
        require(row.answers.size() == form.answers);
        for (qint16 a : row.answers)
            require(a >= 1 && a <= form.maxAnswer);
    }
    for (const scorer::SheetFault &fault : read.faults) {
        require(fault.line >= 0 && fault.line <= lines);
        require(!fault.fault.isEmpty());
        // A fault quotes at most the start of a cell, never a whole long one.
        require(fault.fault.size() < 200 + 2 * scorer::kMostQuotedChars);
        require(!scorer::describeFault(QStringLiteral("x.csv"), fault).isEmpty());
    }
    return 0;
}
