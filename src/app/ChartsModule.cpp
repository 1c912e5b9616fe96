// Loading the module of the profile charts and printing.
#include "ChartsModule.h"

#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// The module's entry: the same name as the linked entries' (portrait/LinkedChartsAndPrinting.h), which the top of the
// program does not include, since it must not link them.
constexpr char kEntry[] = "evrimoChartsAndPrinting";

} // namespace

ChartsModule::ChartsModule(Msg::Boxes &boxes, const QString &file) : m_boxes(boxes), m_library(file)
{
    m_library.setLoadHints(QLibrary::PreventUnloadHint);
}

QString ChartsModule::installedFile()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../") +
                           QString::fromUtf8(EVRIMO_MODULE_DIR) + QStringLiteral("/evrimo-charts.so"));
}

const ChartsAndPrinting *ChartsModule::get(QWidget *parent)
{
    if (m_entries)
        return m_entries;
    using Entry = const ChartsAndPrinting *(*)();
    const auto entry = m_library.load() ? reinterpret_cast<Entry>(m_library.resolve(kEntry)) : nullptr;
    m_entries = entry ? entry() : nullptr;
    if (!m_entries)
        m_boxes.error(parent, QStringLiteral("Не удаётся загрузить часть программы, которая строит диаграммы профилей "
                                             "и печатает:\n%1\n%2")
                                  .arg(m_library.fileName(), m_library.errorString()));
    return m_entries;
}
