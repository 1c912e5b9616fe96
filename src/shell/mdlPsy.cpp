// The shared state and its start-up values.
#include "mdlPsy.h"

#include "store/Store.h"

#include <QSettings>

TestArrays TestArrays::create(int kolVopr, int kolVar)
{
    TestArrays a;
    kolVopr = std::max(kolVopr, 0);
    kolVar = std::max(kolVar, 0);
    a.Otv.fill(0, kolVopr + 1);
    a.QSent.fill(QString(), kolVopr + 1);
    a.QVar.fill(QVector<QString>(kolVopr + 1), kolVar + 1);
    a.Bal.fill(QVector<double>(kolVopr + 1, 0.0), kolVar + 1);
    return a;
}

MdlPsy &mdlPsy()
{
    static MdlPsy state;
    return state;
}

void resetMdlPsy()
{
    mdlPsy() = MdlPsy{};
}

void loadDbSettings(MdlPsy &state)
{
    static const QString kDefaultPassword = QStringLiteral("01101001110010");
    QSettings settings;
    state.DbPassword = settings.value(QStringLiteral("database/password"), kDefaultPassword).toString();
    state.DbProvider = store::sqliteDriverName();
    state.DbFile = QStringLiteral("BDPsy.mdb");
}
