// The QR code of the class session's address, as the psychologist's window shows it and the slips print it.
#pragma once

#include "base/Result.h"

#include <QImage>
#include <QString>
#include <QVector>

namespace classroom {

// The modules of one QR code (error correction level M, which a phone reads off a projector at an angle), and the
// picture of it with the quiet zone the readers need.
class QrCode {
public:
    // The code of `text` in the smallest version that holds it; a text too long for any version is refused.
    static store::Result<QrCode> encode(const QString &text);

    int version() const { return m_version; }
    // Modules along a side: 17 + 4 × version.
    int size() const { return m_size; }
    bool dark(int x, int y) const { return m_dark[y * m_size + x]; }

    // Black modules of `module` pixels on white, with the quiet zone of four modules around them.
    QImage image(int module) const;

    // The quiet zone every reader expects around the modules, in modules.
    static constexpr int kQuietZone = 4;

private:
    int m_version = 0;
    int m_size = 0;
    QVector<bool> m_dark;
};

} // namespace classroom
