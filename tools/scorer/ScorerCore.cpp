// The test's catalogue row and questions from the database, and one sheet scored by the program's routines.
#include "ScorerCore.h"

#include "shell/NumberFormat.h"

namespace scorer {

namespace {

bool loadsVariants(int kolVar)
{
    return kolVar == 2 || kolVar == 3 || kolVar == 4 || kolVar == 7;
}

QString testName(int numTst, const QString &namTst)
{
    return QStringLiteral("тест %1 «%2»").arg(QString::number(numTst), namTst);
}

} // namespace

store::Result<int> loadQuestions(const store::ConnectionPtr &conn, int numTst, int kolVar, TestArrays &arrays,
                                 bool requirePoints)
{
    auto rs = store::Recordset::open(conn, QStringLiteral("Select*from Psy where NumTst=? ORDER BY NumVopr"),
                                     {numTst});
    if (!rs)
        return rs.error();
    const bool variants = loadsVariants(kolVar) && arrays.variants() >= kolVar;
    int i = 0;
    for (auto &r = *rs.value(); !r.eof(); r.moveNext()) {
        ++i;
        if (i > arrays.questions())
            continue;
        arrays.QSent[i] = r.field(QStringLiteral("Sent")).toString();
        if (!variants)
            continue;
        for (int k = 1; k <= kolVar; ++k) {
            arrays.QVar[k][i] = r.field(QStringLiteral("Var%1").arg(k)).toString();
            const QVariant points = r.field(QStringLiteral("Bal%1").arg(k));
            bool number = false;
            const double value = points.toDouble(&number);
            if (requirePoints && (points.isNull() || !number))
                return store::Error{
                    QStringLiteral("В таблице Psy у вопроса %1 (NumVopr = %2) теста %3 нет баллов варианта %4.")
                        .arg(QString::number(i), r.field(QStringLiteral("NumVopr")).toString(),
                             QString::number(numTst), QString::number(k))};
            arrays.Bal[k][i] = number ? value : 0.0;
        }
    }
    if (const auto &e = rs.value()->walkError())
        return *e;
    rs.value()->close();
    return i;
}

store::Result<ScorableTest> loadScorableTest(const store::ConnectionPtr &conn, int numTst)
{
    const std::optional<InstrumentInfo> info = instrumentInfo(numTst);
    if (!info)
        return store::Error{QStringLiteral("Тест %1 программа не оценивает: оцениваются тесты с 1 по 12.")
                                .arg(numTst)};

    auto rs = store::Recordset::open(conn, QStringLiteral("Select * from PerPsyTst"));
    if (!rs)
        return rs.error();
    std::optional<ScorableTest> found;
    // The last of several rows of the same number wins, as everywhere the catalogue is looked up.
    for (auto &r = *rs.value(); !r.eof(); r.moveNext()) {
        if (r.field(QStringLiteral("NumTst")).toInt() != numTst)
            continue;
        ScorableTest t;
        t.NumTst = numTst;
        t.NamTst = r.field(QStringLiteral("NamTst")).toString();
        t.KolVopr = r.field(QStringLiteral("KolVopr")).toInt();
        t.KolVar = r.field(QStringLiteral("KolVar")).toInt();
        found = std::move(t);
    }
    if (const auto &e = rs.value()->walkError())
        return *e;
    rs.value()->close();
    if (!found)
        return store::Error{
            QStringLiteral("В каталоге тестов (таблица PerPsyTst) нет теста с номером %1.").arg(numTst)};

    ScorableTest &test = *found;
    test.info = *info;
    const QString unfit =
        QStringLiteral("Строка каталога: %1 не подходит для оценки: ").arg(testName(numTst, test.NamTst));
    if (test.KolVopr != info->items)
        return store::Error{unfit + QStringLiteral("вопросов %1, а оценка читает ответы на %2.")
                                        .arg(test.KolVopr)
                                        .arg(info->items)};
    if (!loadsVariants(test.KolVar))
        return store::Error{unfit +
                            QStringLiteral("вариантов ответа %1, а бывает 2, 3, 4 или 7.").arg(test.KolVar)};
    if (test.KolVar < info->maxAnswer)
        return store::Error{unfit + QStringLiteral("вариантов ответа %1, а оценка принимает ответы до %2.")
                                        .arg(test.KolVar)
                                        .arg(info->maxAnswer)};

    test.arrays = TestArrays::create(test.KolVopr, test.KolVar);
    auto rows = loadQuestions(conn, numTst, test.KolVar, test.arrays, info->usesPoints);
    if (!rows)
        return rows.error();
    // Without the points of every question a test scored by points would be scored wrongly, not refused.
    if (info->usesPoints && *rows != test.KolVopr)
        return store::Error{QStringLiteral("В таблице Psy у теста %1 вопросов %2, а в каталоге %3: без баллов всех "
                                           "вопросов тест не оценить.")
                                .arg(QString::number(numTst), QString::number(*rows),
                                     QString::number(test.KolVopr))};
    return std::move(test);
}

SheetResult scoreSheet(const ScorableTest &test, const QVector<qint16> &answers)
{
    TestArrays arrays = test.arrays;
    for (int i = 1; i <= answers.size() && i <= arrays.questions(); ++i)
        arrays.Otv[i] = answers[i - 1];
    ScoreSet scores;
    ScoringPass pass{arrays, scores, 0, QString()};
    scoreTest(test.NumTst, pass);
    return {resultRecord(test.NumTst, scores, pass.AzL), pass.txtSent, pass.AzL};
}

QString formatSheetResult(const QString &id, const SheetResult &result)
{
    QString out = id + u'\n';
    for (const auto &[column, value] : result.record)
        out += QLatin1String(scoreColumn(column).name) + QStringLiteral(" =") + fmtNum(value) + u'\n';
    out += result.txtSent + u'\n';
    return out;
}

} // namespace scorer
