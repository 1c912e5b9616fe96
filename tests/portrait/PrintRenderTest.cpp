// Rendering the printed portrait: the PDF's text read back, the fallback file and what the user is told.
#include "GuiTestSupport.h"
#include "PrintTestSupport.h"
#include "base/mdlPsy.h"
#include "portrait/PortraitPrinter.h"
#include "portrait/PrintedPortrait.h"
#include "ui/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The expected names below end in this date, as "2026-12-13".
const QDate kDate(2026, 12, 13);
const QString kSaved = QStringLiteral("Принтер не найден. Портрет сохранён в файл:\n");

// Blanks collapse on the way through a PDF; the words and their order must survive.
QString words(const QString &text)
{
    // Runs of blanks and line breaks become single spaces and the ends are trimmed, so a line
    // broken by the PDF reader compares as one line.
    return text.simplified();
}

// A subject who took every test.
ScoreSet everyTestTaken()
{
    ScoreSet s;
    // Single-precision columns get 0.25 and the others 0.75, so every test's lines are printed.
    for (const ScoreColumn &c : scoreColumns())
        s[c.id] = c.single ? Score::ofSingle(0.25f) : Score::ofDouble(0.75);
    return s;
}

class PrintRender : public GuiTest {
protected:
    void TearDown() override
    {
        // The default MdlPsy is restored before the base class tears down, since the label-click
        // test writes the subject and scores into the shared state.
        appState() = MdlPsy{};
        GuiTest::TearDown();
    }
    ScopedWorkDir m_dir;
};

} // namespace

TEST_F(PrintRender, PdfCarriesEveryLineInCyrillicOverSeveralPages)
{
    // Two subjects' portraits back to back are more than one page holds.
    QStringList lines = printedPortrait(u("Сидорова"), u("Мария"), u("Петровна"), everyTestTaken(), kDate);
    lines << printedPortrait(u("Орлов"), u("Глеб"), u("Ильич"), everyTestTaken(), kDate);
    const QString pdf = m_dir.file(QStringLiteral("portrait.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(paintPortrait(printer, lines));

    // pdfPages gives −1 if pdfinfo fails, which also fails this check.
    const int pages = pdfPages(pdf);
    EXPECT_GE(pages, 2) << "the text should run on to a further page";
    const QString text = words(pdfText(pdf));
    // The search resumes one character past each match, so each line must be found after the one
    // before it.
    qsizetype from = 0;
    for (const QString &line : lines) {
        // Blank lines are skipped: their empty text would match anywhere.
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype at = text.indexOf(words(line), from);
        ASSERT_GE(at, 0) << "missing or out of order: " << line.toStdString();
        from = at + 1;
    }
    // The first page begins with the header and the last one ends with Strelau's values.
    EXPECT_TRUE(words(pdfText(pdf, 1)).startsWith(words(lines.first())));
    EXPECT_TRUE(words(pdfText(pdf, pages)).endsWith(words(lines.last())));
}

TEST_F(PrintRender, WithoutPrinterSavesPdfInWorkingDirectoryAndSaysWhere)
{
    const QStringList lines = printedPortrait(u("Иванов"), u("Иван"), u("Иванович"), ScoreSet(), kDate);
    const QString name = portraitFileName(u("Иванов"), u("Иван"), u("Иванович"), kDate);
    // The parts are joined by single blanks, with the date in ISO form.
    EXPECT_EQ(name, u("Портрет Иванов Иван Иванович 2026-12-13.pdf"));

    expectBox(BoxText::startingWith(kSaved));
    const PrintOutcome outcome = deliverPortrait(appBoxes(), lines, nullptr, name);
    EXPECT_EQ(outcome.kind, PrintOutcome::Kind::SavedPdf);
    // Canonical paths make a relative and an absolute path to the same file equal. A path that
    // does not exist gives an empty string, which is why the file's existence is asserted
    // separately.
    EXPECT_EQ(QFileInfo(outcome.filePath).canonicalFilePath(), QFileInfo(m_dir.file(name)).canonicalFilePath());
    ASSERT_TRUE(QFileInfo::exists(m_dir.file(name)));
    // With an empty score set, the Strelau line says the test was not taken.
    EXPECT_TRUE(words(pdfText(m_dir.file(name))).contains(u("ТЕСТ СТРЕЛЯУ - не пройден.")));

    ASSERT_EQ(appBoxes().shown().size(), 1u);
    const Msg::Shown &box = appBoxes().shown().front();
    EXPECT_EQ(box.text, kSaved + QDir::toNativeSeparators(outcome.filePath));
    EXPECT_EQ(box.icon, QMessageBox::Information);
    EXPECT_EQ(box.title, u("Эвримо"));
}

TEST_F(PrintRender, SecondSaveKeepsTheFirstFile)
{
    const QString name = u("Портрет Иванов 2026-12-13.pdf");
    expectBox(BoxText::startingWith(kSaved));
    // Two saves show two boxes, so two are expected.
    expectBox(BoxText::startingWith(kSaved));
    const PrintOutcome first = deliverPortrait(appBoxes(), {u("первый")}, nullptr, name);
    const PrintOutcome second = deliverPortrait(appBoxes(), {u("второй")}, nullptr, name);
    ASSERT_EQ(second.kind, PrintOutcome::Kind::SavedPdf);
    EXPECT_EQ(QFileInfo(second.filePath).fileName(), u("Портрет Иванов 2026-12-13 (2).pdf"));
    EXPECT_TRUE(pdfText(first.filePath).contains(u("первый")));
    EXPECT_TRUE(pdfText(second.filePath).contains(u("второй")));
}

TEST_F(PrintRender, PrinterThatCannotStartFallsBackToPdf)
{
    // A printer whose output cannot be opened: painting on it fails to start.
    QPrinter broken(QPrinter::HighResolution);
    broken.setOutputFormat(QPrinter::PdfFormat);
    // The output folder does not exist, so the printer cannot open its file.
    broken.setOutputFileName(m_dir.file(QStringLiteral("no such folder/out.pdf")));

    const QString name = u("Портрет Петров 2026-12-13.pdf");
    expectBox(BoxText::startingWith(u("Не удалось напечатать портрет.")));
    // The failed print falls back to a PDF under the given name, and the box text begins
    // differently from the no-printer case.
    const PrintOutcome outcome = deliverPortrait(appBoxes(), {u("строка портрета")}, &broken, name);
    EXPECT_EQ(outcome.kind, PrintOutcome::Kind::SavedPdf);
    EXPECT_TRUE(QFileInfo::exists(m_dir.file(name)));
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_TRUE(appBoxes().shown().front().text.startsWith(u("Не удалось напечатать портрет.")));
    EXPECT_TRUE(appBoxes().shown().front().text.endsWith(QDir::toNativeSeparators(outcome.filePath)));
}

TEST_F(PrintRender, NothingWrittenIsReportedAsAnError)
{
    // The fallback file cannot be created: its folder does not exist.
    expectBox(BoxText::startingWith(u("Принтер не найден. Сохранить портрет в файл тоже не удалось:\n")));
    const PrintOutcome outcome =
        deliverPortrait(appBoxes(), {u("строка")}, nullptr, u("нет такой папки/Портрет 2026-12-13.pdf"));
    EXPECT_EQ(outcome.kind, PrintOutcome::Kind::Failed);
    // Even on failure the outcome carries the path that was tried, and the box names it with the
    // reason.
    EXPECT_FALSE(QFileInfo::exists(outcome.filePath));
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_EQ(appBoxes().shown().front().icon, QMessageBox::Critical);
    EXPECT_EQ(appBoxes().shown().front().text, u("Принтер не найден. Сохранить портрет в файл тоже не удалось:\n") +
                                                   QDir::toNativeSeparators(outcome.filePath) +
                                                   u(": папка для файла не существует"));
}

TEST_F(PrintRender, FileNameKeepsNoPathSeparatorsOrControlCharacters)
{
    struct Case {
        const char *famil, *imya, *otchest;
        const char *name;
    };
    // Separators, control characters and characters not allowed in a file name are dropped rather
    // than replaced, and a part of only dots is dropped whole. The apostrophe is kept. Empty parts
    // leave no doubled blanks: for example, all three empty gives "Портрет 2026-12-13.pdf".
    const Case cases[] = {
        {"Ив/ан\\ов", "Пё\tтр", "../Ильич", "Портрет Иванов Пётр Ильич 2026-12-13.pdf"},
        {"О'Нил", "Джон", "", "Портрет О'Нил Джон 2026-12-13.pdf"},
        {"A:B*C?", "\"<x>\"|", "\x7f", "Портрет ABC x 2026-12-13.pdf"},
        {"", "", "", "Портрет 2026-12-13.pdf"},
        {"..", "/", "\n", "Портрет 2026-12-13.pdf"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(portraitFileName(u(c.famil), u(c.imya), u(c.otchest), kDate), u(c.name)) << c.name;
}

TEST_F(PrintRender, LabelClickWithoutDefaultPrinterSavesTodaysPortrait)
{
    // With a default printer installed, the click would print instead of saving a file.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a default printer is installed; the test would print on it";
    MdlPsy &state = appState();
    state.Famil = u("Кузнецов");
    state.Imya = u("Олег");
    state.Otchest = u("Павлович");
    state.scores[Sc::KeI] = Score::ofDouble(0.6);

    expectBox(BoxText::startingWith(kSaved));
    // The label click prints with today's date rather than kDate, so the expected name uses the
    // current date.
    const PrintOutcome outcome = PrintPortrait(screenContext());
    ASSERT_EQ(outcome.kind, PrintOutcome::Kind::SavedPdf);
    EXPECT_EQ(QFileInfo(outcome.filePath).fileName(),
              u("Портрет Кузнецов Олег Павлович ") + QDate::currentDate().toString(Qt::ISODate) + u(".pdf"));
    EXPECT_EQ(state.KeType, u("ISTJ"));
    const QString text = words(pdfText(outcome.filePath));
    EXPECT_TRUE(text.contains(u("ПСИХОЛОГИЧЕСКИЙ ПОРТРЕТ: Кузнецов Олег Павлович")));
    EXPECT_TRUE(text.contains(u("ТЕСТ КЕЙРСИ : I = .6 S = 0 T = 0 J = 0")));
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_TRUE(appBoxes().shown().front().text.contains(QDir::toNativeSeparators(outcome.filePath)));
}
