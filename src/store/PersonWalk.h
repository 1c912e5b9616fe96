// A walk over every Person row that reads only the code and the three names.
#pragma once

#include "Store.h"

#include <QStringView>
#include <QVariant>

#include <functional>

namespace store {

// One Person row as the walk sees it: the code as stored (as the driver would give it) and the three names. The
// names are views that hold only while the visitor runs.
struct PersonNames {
    QVariant kod;
    QStringView famil, imya, otchest;
};

// How the walk reaches the rows: through the database's own client library, where the check at its first use found
// it to be the copy the driver calls (AsChecked), or through the driver alone (DriverOnly).
enum class NativeAccess { AsChecked, DriverOnly };

// Visits every Person row of "Select * from Person", in the order the rows were entered. On the file and on the
// server the rows come through the database's own client library, each value read only when it is used: a hundred
// thousand rows would otherwise each be copied whole into the driver's values first. Another driver, a client
// library other than the one the driver calls, or DriverOnly walks a record set. A failure met on the way ends the walk
// and is returned, worded like every other failure of the store.
Result<void> walkPersonNames(const ConnectionPtr &conn, const std::function<void(const PersonNames &)> &visit,
                             NativeAccess access = NativeAccess::AsChecked);

} // namespace store
