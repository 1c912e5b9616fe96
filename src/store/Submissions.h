// Table Submissions: the identifiers of the writes a retry could repeat (a new subject, a questionnaire's answers),
// each recorded in the transaction of its write. A write whose reply was lost (the server restarted, the network cut
// between its commit and the answer) is tried again under the same identifier and adds nothing.
#pragma once

#include "Store.h"

#include <optional>

namespace store {

// A new identifier for one write, made before its first try and kept for every retry of it.
QString newSubmissionId();

// Records the identifier inside the caller's transaction, with the subject the write stored (none for a
// questionnaire); false when it was recorded before: the write was stored then, and this try must add nothing.
Result<bool> recordSubmission(const ConnectionPtr &conn, const QString &id, std::optional<qint32> kod = std::nullopt);

// The subject stored under the identifier; none when the identifier was never recorded (or recorded without one).
Result<std::optional<qint32>> submittedSubject(const ConnectionPtr &conn, const QString &id);

} // namespace store
