// The shared state and its start-up values.
#include "mdlPsy.h"

#include "store/Store.h"

#include <QSettings>

// A function-local static, so there is one shared state, built on first use.
MdlPsy &mdlPsy()
{
    static MdlPsy state;
    return state;
}

void resetMdlPsy()
{
    // Assigns a default-built MdlPsy, so the scores go back to all Whole 0.
    mdlPsy() = MdlPsy{};
}

void loadDbSettings(MdlPsy &state)
{
    static const QString kDefaultPassword = QStringLiteral("01101001110010");
    QSettings settings;
    // The stored setting wins; the default applies only when the key is absent.
    state.DbPassword = settings.value(QStringLiteral("database/password"), kDefaultPassword).toString();
    state.DbProvider = store::sqliteDriverName();
    state.DbFile = QStringLiteral("BDPsy.mdb");
}
