// The catalogue of tests and the check of a test before it starts.
#include "CatalogueCheck.h"

#include "scoring/Scoring.h"
#include "shell/NumberFormat.h"

#include <array>

namespace {

// The numbers of answer variants the test screen can show with their texts.
bool loadableVariantCount(int kolVar)
{
    return kolVar == 2 || kolVar == 3 || kolVar == 4 || kolVar == 7;
}

bool blank(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

store::Error refusal(const CatalogueRow &row, const QString &reason)
{
    return store::Error{QStringLiteral("Тест «") + row.NamTst.trimmed() + QStringLiteral("» (номер") +
                        fmtNum(row.NumTst) + QStringLiteral(") не может быть начат: ") + reason +
                        QStringLiteral(".\nКаталог тестов в базе данных не соответствует программе.")};
}

} // namespace

QString catalogueLine(const CatalogueRow &row)
{
    return fmtNum(row.NumTst) + QStringLiteral("  ") + row.NamTst;
}

store::Result<QVector<CatalogueRow>> loadCatalogue(const store::ConnectionPtr &conn)
{
    auto rs = store::Recordset::open(conn, QStringLiteral("Select * from PerPsyTst "));
    if (!rs)
        return rs.error();
    QVector<CatalogueRow> rows;
    for (auto &r = *rs.value(); !r.eof(); r.moveNext())
        rows.append({r.field(QStringLiteral("NumTst")).toInt(), r.field(QStringLiteral("NamTst")).toString(),
                     r.field(QStringLiteral("KolVopr")).toInt(), r.field(QStringLiteral("KolVar")).toInt()});
    if (const auto &e = rs.value()->walkError())
        return *e;
    return rows;
}

std::optional<CatalogueRow> matchCatalogueLine(const QVector<CatalogueRow> &rows, const QString &selected)
{
    const QString wanted = selected.trimmed();
    std::optional<CatalogueRow> found;
    for (const CatalogueRow &row : rows)
        if (catalogueLine(row).trimmed() == wanted)
            found = row;
    return found;
}

QString repeatQuestion(int numTst)
{
    static const std::array<QString, 12> kQuestions{
        QStringLiteral("Тест Кейрси Вами уже пройден! Повторить?"),
        QStringLiteral("Тест Мехрабина Вами уже пройден! Повторить?"),
        QStringLiteral("Тест Мехрабина Вами уже пройден! Повторить?"),
        QStringLiteral("Тест Айзенка Вами уже пройден! Повторить?"),
        QStringLiteral("Тест Спилбергера Вами уже пройден! Повторить?"),
        QStringLiteral("Тест MMPI Вами уже пройден! Повторить?"),
        QStringLiteral("Тест Леонгарда Вами уже пройден! Повторить?"),
        QStringLiteral("Тест Потемкиной Вами уже пройден! Повторить?"),
        QStringLiteral("Тест Элерса (МУ) Вами уже пройден! Повторить?"),
        QStringLiteral("Тест Элерса (ИН) Вами уже пройден! Повторить?"),
        QStringLiteral("Тест Стреляу Вами уже пройден! Повторить?"),
        QStringLiteral("Тест Кеттела Вами уже пройден! Повторить?"),
    };
    if (numTst < 1 || numTst > 12)
        return {};
    return kQuestions[static_cast<size_t>(numTst - 1)];
}

store::Result<void> checkCatalogueRow(const store::ConnectionPtr &conn, const CatalogueRow &row)
{
    const auto info = instrumentInfo(row.NumTst);
    if (!info)
        return {};
    if (row.KolVopr != info->items)
        return refusal(row, QStringLiteral("в каталоге указано вопросов") + fmtNum(row.KolVopr) +
                                QStringLiteral(", а нужно") + fmtNum(info->items));
    if (!loadableVariantCount(row.KolVar) || row.KolVar < info->maxAnswer)
        return refusal(row, QStringLiteral("в каталоге указано вариантов ответа") + fmtNum(row.KolVar) +
                                QStringLiteral(", а нужно 2, 3, 4 или 7, не меньше") + fmtNum(info->maxAnswer));

    auto rs = store::Recordset::open(conn, QStringLiteral("Select*from Psy where NumTst=? ORDER BY NumVopr"),
                                     {row.NumTst});
    if (!rs)
        return rs.error();
    int i = 0;
    for (auto &r = *rs.value(); !r.eof(); r.moveNext()) {
        ++i;
        if (i > row.KolVopr)
            break;
        if (blank(r.field(QStringLiteral("Sent"))))
            return refusal(row, QStringLiteral("у вопроса") + fmtNum(i) + QStringLiteral(" нет текста"));
        for (int k = 1; k <= row.KolVar; ++k) {
            if (blank(r.field(QStringLiteral("Var%1").arg(k))))
                return refusal(row, QStringLiteral("у вопроса") + fmtNum(i) +
                                        QStringLiteral(" нет текста варианта ответа") + fmtNum(k));
            if (info->usesPoints && r.field(QStringLiteral("Bal%1").arg(k)).isNull())
                return refusal(row, QStringLiteral("у вопроса") + fmtNum(i) +
                                        QStringLiteral(" нет баллов варианта ответа") + fmtNum(k));
        }
    }
    if (const auto &e = rs.value()->walkError())
        return *e;
    if (i > row.KolVopr) {
        rs.value()->close();
        return refusal(row, QStringLiteral("в базе данных больше вопросов, чем") + fmtNum(row.KolVopr));
    }
    if (i < row.KolVopr)
        return refusal(row, QStringLiteral("в базе данных вопросов") + fmtNum(i) + QStringLiteral(", а нужно") +
                                fmtNum(row.KolVopr));
    return {};
}
