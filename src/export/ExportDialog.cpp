// The export of results from the main window.
#include "ExportDialog.h"

#include "ExportFile.h"
#include "base/OutputFolder.h"
#include "scoring/Instruments.h"
#include "store/Session.h"
#include "ui/MessageBox.h"
#include "ui/SavedFile.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace exporting {
namespace {

// A given asker replaces the dialog entirely and `folder` is then unused; the default dialog
// proposes "Результаты.xlsx" in that folder, lists the xlsx filter first, and writes the chosen
// filter back into selectedFilter.
QString askFileName(const SaveFileAsker &askFile, QWidget *parent, const QString &folder, QString *selectedFilter)
{
    if (askFile)
        return askFile(parent, selectedFilter);
    // The overwrite question is asked afterwards, for every file the export writes (CSV writes several).
    return QFileDialog::getSaveFileName(
        parent, QStringLiteral("Экспорт результатов"), QDir(folder).filePath(QStringLiteral("Результаты.xlsx")),
        kXlsxFilter + QStringLiteral(";;") + kCsvFilter, selectedFilter, QFileDialog::DontConfirmOverwrite);
}

} // namespace

ExportDialog::ExportDialog(Msg::Boxes &boxes, QWidget *parent) : QDialog(parent), m_boxes(boxes)
{
    setObjectName(QStringLiteral("ExportDialog"));
    setWindowTitle(QStringLiteral("Экспорт результатов"));
    auto *layout = new QVBoxLayout(this);

    auto *subjects = new QGroupBox(QStringLiteral("Испытуемые"), this);
    auto *grid = new QGridLayout(subjects);
    m_optAll = new QRadioButton(QStringLiteral("Все"), subjects);
    m_optAll->setObjectName(QStringLiteral("optAll"));
    m_optAll->setChecked(true);
    m_optDates = new QRadioButton(QStringLiteral("Зарегистрированные с"), subjects);
    m_optDates->setObjectName(QStringLiteral("optDates"));
    // The date range starts one month before today and ends today.
    m_dtFrom = new QDateEdit(QDate::currentDate().addMonths(-1), subjects);
    m_dtFrom->setObjectName(QStringLiteral("dtFrom"));
    auto *lblTo = new QLabel(QStringLiteral("по"), subjects);
    m_dtTo = new QDateEdit(QDate::currentDate(), subjects);
    m_dtTo->setObjectName(QStringLiteral("dtTo"));
    lblTo->setBuddy(m_dtTo);
    for (QDateEdit *d : {m_dtFrom, m_dtTo}) {
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setCalendarPopup(true);
    }
    m_optCodes = new QRadioButton(QStringLiteral("С кодами (через запятую):"), subjects);
    m_optCodes->setObjectName(QStringLiteral("optCodes"));
    m_txtCodes = new QLineEdit(subjects);
    m_txtCodes->setObjectName(QStringLiteral("txtCodes"));
    grid->addWidget(m_optAll, 0, 0);
    grid->addWidget(m_optDates, 1, 0);
    grid->addWidget(m_dtFrom, 1, 1);
    grid->addWidget(lblTo, 1, 2);
    grid->addWidget(m_dtTo, 1, 3);
    grid->addWidget(m_optCodes, 2, 0);
    grid->addWidget(m_txtCodes, 2, 1, 1, 3);
    layout->addWidget(subjects);

    auto *tests = new QGroupBox(QStringLiteral("Результаты тестов"), this);
    auto *testGrid = new QGridLayout;
    for (const Instrument &in : instruments()) {
        auto *chk = new QCheckBox(
            QStringLiteral("%1. Тест %2 (вопросов: %3)").arg(in.numTst()).arg(in.name).arg(in.items), tests);
        chk->setObjectName(QStringLiteral("chkTest%1").arg(in.numTst()));
        chk->setChecked(true);
        // Boxes are laid out six per column: box i goes to row i % 6 and column i / 6, so the
        // eighth box (i = 7) sits in row 1 of the second column; m_chkTests keeps the order of
        // instruments().
        const int i = static_cast<int>(m_chkTests.size());
        testGrid->addWidget(chk, i % 6, i / 6);
        m_chkTests << chk;
    }
    tests->setLayout(testGrid);
    layout->addWidget(tests);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Экспорт..."));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ExportDialog::cmdOK_Click);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

store::Result<Selection> ExportDialog::selection() const
{
    Selection s;
    // The date bounds are set only when that option is chosen; with "Все" the filter keeps its
    // defaults.
    if (m_optDates->isChecked()) {
        s.subjects.from = m_dtFrom->date();
        s.subjects.to = m_dtTo->date();
    }
    if (m_optCodes->isChecked()) {
        // Codes must be positive 32-bit numbers: "1, 2, 5" passes, while "0", "1;2" or an empty
        // box give the error.
        const auto codes = parseNumberList(m_txtCodes->text(), 1, std::numeric_limits<qint32>::max());
        if (!codes)
            return store::Error{QStringLiteral("Укажите коды испытуемых через запятую, например: 1, 2, 5")};
        for (int kod : *codes)
            s.subjects.codes << kod;
    }
    // The boxes stand in the order of the descriptors.
    for (qsizetype i = 0; i < m_chkTests.size(); ++i)
        if (m_chkTests[i]->isChecked())
            s.tests << instruments()[std::size_t(i)].test;
    if (s.tests.isEmpty())
        return store::Error{QStringLiteral("Отметьте хотя бы один тест.")};
    // All tests checked is stored as an empty list, which Selection reads as every test, so
    // scoreColumnsOf then takes every column.
    if (s.tests.size() == m_chkTests.size())
        s.tests.clear();
    return s;
}

void ExportDialog::cmdOK_Click()
{
    acceptValidSelection();
}

void ExportDialog::acceptValidSelection()
{
    // On an impossible choice the message is shown and the dialog stays open, so exec() returns
    // Accepted only after selection() succeeded.
    if (auto s = selection(); !s) {
        m_boxes.error(this, s.error().message);
        return;
    }
    accept();
}

void runExportDialog(QWidget *parent, const store::Session &session, Msg::Boxes &boxes, const SaveFileAsker &askFile)
{
    // A server database is named by its location; a file database is made absolute against the
    // current directory.
    const QString databasePath =
        session.isServer() ? session.DbLocation : QDir::current().absoluteFilePath(session.DbFile);
    ExportDialog options(boxes, parent);
    if (options.exec() != QDialog::Accepted)
        return;
    // The same controls already passed this check before accept; a failure here just ends without
    // a message.
    auto selection = options.selection();
    if (!selection)
        return;

    QString filter = kXlsxFilter;
    // Offered in the folder for what the program saves; the folder the user picks is remembered as that folder.
    const auto folder = output::ensureFolder();
    QString target = askFileName(askFile, parent, folder ? folder.value() : output::folder(), &filter);
    if (target.isEmpty())
        return;
    // The folder is remembered as soon as a name is chosen, before the format is settled or any
    // file is written.
    output::rememberFolder(QFileInfo(target).absolutePath());
    ExportRequest request;
    request.databasePath = databasePath;
    request.password = session.DbPassword;
    request.requireTls = session.DbRequireTls;
    request.selection = selection.value();
    // Either the chosen filter or the file name can pick CSV; the suffix is then added when
    // missing, so "data" under the CSV filter becomes "data.csv" and "data.txt" becomes
    // "data.txt.csv".
    const bool csv = filter == kCsvFilter || formatOfFile(target) == Format::Csv;
    request.format = csv ? Format::Csv : Format::Xlsx;
    const QString suffix = csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
    if (!target.endsWith(suffix, Qt::CaseInsensitive))
        target += suffix;
    request.target = target;

    QStringList taken;
    // targetFiles lists every file the request will write (one per sheet for CSV), so one question
    // covers all existing ones, and agreeing switches the whole request to Replace.
    for (const QString &file : targetFiles(request))
        if (QFileInfo::exists(file))
            taken << QDir::toNativeSeparators(file);
    if (!taken.isEmpty()) {
        const QString question =
            (taken.size() == 1 ? QStringLiteral("Файл уже существует:\n") : QStringLiteral("Файлы уже существуют:\n")) +
            taken.join(QLatin1Char('\n')) + QStringLiteral("\nЗаменить?");
        if (!boxes.askOkCancel(parent, question))
            return;
        request.ifExists = IfExists::Replace;
    }

    // With the range 0..0 the bar shows as busy until the first callback sets a maximum; it
    // appears only if the export lasts past 300 ms.
    QProgressDialog progress(QStringLiteral("Экспорт результатов..."), QStringLiteral("Отмена"), 0, 0, parent);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    QStringList notices;
    const auto written = exportToFile(
        request,
        [&progress](qint64 done, qint64 total) {
            // Totals beyond the int range are clamped and the value never exceeds the maximum;
            // returning false once Cancel was pressed makes the export stop with kExportCancelled.
            progress.setMaximum(static_cast<int>(std::min<qint64>(total, std::numeric_limits<int>::max())));
            progress.setValue(static_cast<int>(std::min<qint64>(done, progress.maximum())));
            return !progress.wasCanceled();
        },
        &notices);
    progress.reset();
    if (!written) {
        // A stop is recognised by its message text and reported as information rather than as an
        // error.
        if (written.error().message == kExportCancelled)
            boxes.show(parent, kExportCancelled, QMessageBox::Information, QMessageBox::Ok);
        else
            boxes.error(parent, QStringLiteral("Экспорт не выполнен:\n") + written.error().message);
        return;
    }
    // The cells cut to a workbook's limit, a few of them named (the tool lists them all).
    if (!notices.isEmpty()) {
        constexpr qsizetype kNamedCells = 10;
        // Up to eleven notices are shown, and beyond that a last line counts the rest: 15 notices
        // show the first 11 and "… и ещё 4", exactly 11 show all without that line.
        QString told = notices.mid(0, kNamedCells + 1).join(QLatin1Char('\n'));
        if (notices.size() > kNamedCells + 1)
            told += QStringLiteral("\n… и ещё %1").arg(notices.size() - kNamedCells - 1);
        boxes.show(parent, told, QMessageBox::Warning, QMessageBox::Ok);
    }
    QStringList shown;
    for (const QString &file : written.value())
        shown << QDir::toNativeSeparators(file);
    // The first written path is passed on; value(0) yields an empty text if the list is empty.
    tellSaved(boxes, parent, QStringLiteral("Экспорт завершён. Записано:\n") + shown.join(QLatin1Char('\n')),
              written.value().value(0));
}

} // namespace exporting
