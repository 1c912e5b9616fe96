// The codes pupils type to join a class session, and the secrets their pages hold afterwards.
#pragma once

#include <QByteArray>
#include <QString>

namespace session {

// Digits of a code: 20 decimal digits from the system's cryptographic generator, about 66 bits. Digits only, so a
// phone offers its number pad and no Latin letter is mistaken for a Cyrillic one.
inline constexpr int kCodeDigits = 20;

QString newCode();
// As shown and printed: groups of four digits joined by hyphens ("4821-0937-5562-1048-7730").
QString shownCode(const QString &digits);
// What a pupil typed, with blanks and hyphens (and any other separator) dropped; empty unless exactly kCodeDigits
// digits remain.
QString typedCode(const QString &typed);

// A new secret for a page's cookie: 32 random bytes as 64 hexadecimal digits.
QByteArray newToken();
// What the server keeps of a token: its SHA-256, so a state file never holds a working cookie.
QByteArray tokenDigest(const QByteArray &token);

} // namespace session
