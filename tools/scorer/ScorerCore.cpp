// The test's catalogue row and questions from the database, and one sheet scored by the program's routines.
#include "ScorerCore.h"

#include "base/NumberFormat.h"
#include "testing/CatalogueCheck.h"
#include "testing/Questions.h"

#include <QFile>
#include <QFileInfo>

namespace scorer {

store::Result<ScorableTest> loadScorableTest(const store::ConnectionPtr &conn, int numTst)
{
    const Instrument *info = instrumentOf(numTst);
    if (!info)
        return store::Error{
            QStringLiteral("Тест %1 программа не оценивает: оцениваются тесты с 1 по %2.").arg(numTst).arg(kTestCount)};

    auto rows = loadCatalogue(conn);
    if (!rows)
        return rows.error();
    std::optional<CatalogueRow> row;
    // The last of several rows of the same number wins, as everywhere the catalogue is looked up.
    for (const CatalogueRow &r : *rows)
        if (r.NumTst == numTst)
            row = r;
    if (!row)
        return store::Error{
            QStringLiteral("В каталоге тестов (таблица PerPsyTst) нет теста с номером %1.").arg(numTst)};
    // A sheet is scored only where the test screen would run the test, on the questions it would load.
    if (auto fits = checkCatalogueRow(conn, *row); !fits)
        return fits.error();

    ScorableTest test{row->NumTst, row->NamTst, row->KolVopr,
                      row->KolVar, info,        TestArrays::create(row->KolVopr, row->KolVar)};
    if (auto loaded = loadQuestions(conn, numTst, test.KolVar, test.arrays, info->usesPoints); !loaded)
        return loaded.error();
    return test;
}

store::Result<QByteArray> readSheetFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return store::Error{QStringLiteral("Файл «%1» не найден.").arg(path)};
    if (info.isDir())
        return store::Error{QStringLiteral("«%1» — это папка, а не файл с бланками.").arg(path)};
    const QString tooBig = QStringLiteral("Файл «%1» больше %2 МиБ: это не файл с бланками.")
                               .arg(path)
                               .arg(kMostSheetBytes / (qint64(1024) * 1024));
    if (info.isFile() && info.size() > kMostSheetBytes)
        return store::Error{tooBig};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return store::Error{QStringLiteral("Файл «%1» не удалось открыть для чтения.").arg(path)};
    // A pipe gives its bytes in pieces and tells its size only at the end: read until it ends, within the bound.
    QByteArray bytes;
    for (;;) {
        const QByteArray chunk = file.read(qint64(64) * 1024);
        if (chunk.isEmpty())
            break;
        bytes += chunk;
        if (bytes.size() > kMostSheetBytes)
            return store::Error{tooBig};
    }
    if (file.error() != QFileDevice::NoError)
        return store::Error{QStringLiteral("Файл «%1» не удалось прочитать.").arg(path)};
    return bytes;
}

SheetResult scoreSheet(const ScorableTest &test, const QVector<qint16> &answers)
{
    TestArrays arrays = test.arrays;
    for (int i = 1; i <= answers.size() && i <= arrays.questions(); ++i)
        arrays.Otv[i] = answers[i - 1];
    ScoreSet scores;
    ScoringPass pass{arrays, scores, 0, QString()};
    scoreTest(test.instrument->test, pass);
    return {resultRecord(test.instrument->test, scores, pass.AzL), pass.resultText, pass.AzL};
}

QString formatSheetResult(const QString &id, const SheetResult &result)
{
    QString out = id + u'\n';
    for (const auto &[column, value] : result.record)
        out += QLatin1String(scoreColumn(column).name) + QStringLiteral(" =") + fmtNum(value) + u'\n';
    out += result.resultText + u'\n';
    return out;
}

} // namespace scorer
