// The organization name of the test programs, which names their data folders.
#pragma once

#include <QCryptographicHash>
#include <QString>

// Each build tree has data folders of its own: test programs of the same name built elsewhere on this computer may run
// at the same time, and must not empty each other's journal.
inline QString testOrganization()
{
    const QByteArray tree = QCryptographicHash::hash(EVRIMO_BINARY_DIR, QCryptographicHash::Sha1).toHex().left(8);
    return QStringLiteral("EvrimoTests-") + QString::fromLatin1(tree);
}
