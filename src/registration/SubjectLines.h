// The lines of the stored subjects, kept compactly: a hundred thousand of them are one text and a table of where
// each line lies in it, not a hundred thousand strings.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace registration {

class SubjectLines {
public:
    // Appends the parts as one line, in the order given.
    void append(std::initializer_list<QStringView> parts);
    void append(QStringView line) { append({line}); }

    qsizetype size() const { return qsizetype(m_spans.size()); }
    bool isEmpty() const { return m_spans.empty(); }
    // The line at `i`; it holds until the lines change.
    QStringView at(qsizetype i) const
    {
        const Span &s = m_spans[size_t(i)];
        return QStringView(m_text).mid(s.start, s.length);
    }
    bool contains(QStringView line) const;
    // Removes `count` lines from `first` on (their text stays until the lines are filled again).
    void remove(qsizetype first, qsizetype count);
    QStringList toStringList() const;

    // Puts the lines in Russian alphabetical order (Ё beside Е, case and accents after the letters); lines that
    // the collation holds equal keep the order they came in.
    void sort();

private:
    // Where a line lies in the text. Positions of 32 bits: a text past them would be 8 GB of names.
    struct Span {
        quint32 start;
        quint32 length;
    };
    QString m_text;
    std::vector<Span> m_spans;
};

// The subject list as the registration screen's list box shows it.
class SubjectListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setLines(SubjectLines lines);
    const SubjectLines &lines() const { return m_lines; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

private:
    SubjectLines m_lines;
};

} // namespace registration
