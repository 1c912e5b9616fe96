// The compact subject list and its sort by the Russian collation.
#include "SubjectLines.h"

#include <QCollator>
#include <QLocale>

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace registration {
namespace {

using CollatorPtr = std::unique_ptr<UCollator, void (*)(UCollator *)>;

// ICU's collator for Russian, set as QCollator sets it for a case-insensitive comparison; none when ICU cannot
// give one.
CollatorPtr russianCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    CollatorPtr collator(ucol_open("ru", &status), ucol_close);
    if (U_SUCCESS(status)) {
        ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(collator.get(), UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
        ucol_setAttribute(collator.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    }
    return U_SUCCESS(status) ? std::move(collator) : CollatorPtr(nullptr, ucol_close);
}

// The positions of `n` texts in collation order. The sort keys are made once per text into a few large blocks and
// compared as bytes: a key object per text would take as much memory again as the texts.
template <typename TextAt> std::vector<qsizetype> collationOrder(qsizetype n, TextAt textAt)
{
    std::vector<qsizetype> order;
    const CollatorPtr collator = russianCollator();
    if (!collator) {
        order.reserve(size_t(n));
        for (qsizetype i = 0; i < n; ++i)
            order.push_back(i);
        QCollator fallback{QLocale(QLocale::Russian, QLocale::Russia)};
        fallback.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(order.begin(), order.end(),
                         [&](qsizetype a, qsizetype b) { return fallback.compare(textAt(a), textAt(b)) < 0; });
        return order;
    }
    constexpr qsizetype kBlock = qsizetype(64) * 1024;
    std::vector<std::unique_ptr<char[]>> blocks;
    qsizetype used = 0, room = 0;
    struct Keyed {
        const char *key; // ends with a zero byte, and holds none before it
        qsizetype text;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QStringView text = textAt(i);
        const auto *chars = reinterpret_cast<const UChar *>(text.utf16());
        const auto length = int32_t(text.size());
        auto *at = reinterpret_cast<uint8_t *>(blocks.empty() ? nullptr : blocks.back().get() + used);
        int32_t need = ucol_getSortKey(collator.get(), chars, length, at, int32_t(room - used));
        if (need > room - used) {
            room = std::max(kBlock, qsizetype(need));
            blocks.push_back(std::make_unique<char[]>(size_t(room)));
            used = 0;
            at = reinterpret_cast<uint8_t *>(blocks.back().get());
            need = ucol_getSortKey(collator.get(), chars, length, at, int32_t(room));
        }
        keyed.push_back({blocks.back().get() + used, i});
        used += need;
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        const int c = std::strcmp(a.key, b.key);
        return c != 0 ? c < 0 : a.text < b.text; // equal keys keep the order the texts came in
    });
    blocks.clear(); // the keys have done their work
    order.reserve(size_t(n));
    for (const Keyed &k : keyed)
        order.push_back(k.text);
    return order;
}

} // namespace

void SubjectLines::append(std::initializer_list<QStringView> parts)
{
    const auto start = quint32(m_text.size());
    for (const QStringView part : parts)
        m_text.append(part);
    m_spans.push_back({start, quint32(m_text.size() - start)});
}

bool SubjectLines::contains(QStringView line) const
{
    for (qsizetype i = 0; i < size(); ++i)
        if (at(i) == line)
            return true;
    return false;
}

void SubjectLines::remove(qsizetype first, qsizetype count)
{
    m_spans.erase(m_spans.begin() + first, m_spans.begin() + first + count);
    if (m_spans.empty())
        m_text.clear();
}

QStringList SubjectLines::toStringList() const
{
    QStringList list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        list.append(at(i).toString());
    return list;
}

void SubjectLines::sort()
{
    const std::vector<qsizetype> order = collationOrder(size(), [this](qsizetype i) { return at(i); });
    std::vector<Span> sorted;
    sorted.reserve(order.size());
    for (const qsizetype i : order)
        sorted.push_back(m_spans[size_t(i)]);
    m_spans = std::move(sorted);
}

void SubjectListModel::setLines(SubjectLines lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

int SubjectListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant SubjectListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_lines.at(index.row()).toString();
}

bool SubjectListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 0 || row + count > m_lines.size())
        return false;
    if (count == 0)
        return true;
    beginRemoveRows(parent, row, row + count - 1);
    m_lines.remove(row, count);
    endRemoveRows();
    return true;
}

} // namespace registration
