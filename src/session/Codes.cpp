// Codes and tokens of the class session, from the system's cryptographic generator.
#include "Codes.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace session {

QString newCode()
{
    QString digits;
    digits.reserve(kCodeDigits);
    // QRandomGenerator::system() reads the kernel's generator; bounded() draws without bias.
    for (int i = 0; i < kCodeDigits; ++i)
        digits += QChar(u'0' + QRandomGenerator::system()->bounded(10));
    return digits;
}

QString shownCode(const QString &digits)
{
    QString shown;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            shown += u'-';
        shown += digits[i];
    }
    return shown;
}

QString typedCode(const QString &typed)
{
    QString digits;
    for (QChar c : typed) {
        if (c >= u'0' && c <= u'9')
            digits += c;
        else if (c.isLetterOrNumber())
            return {}; // a letter or a digit of another script is no part of a code
        if (digits.size() > kCodeDigits)
            return {};
    }
    return digits.size() == kCodeDigits ? digits : QString();
}

QByteArray newToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes.toHex();
}

QByteArray tokenDigest(const QByteArray &token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex();
}

} // namespace session
