// The QR code, made by libqrencode.
#include "QrCode.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace classroom {

store::Result<QrCode> QrCode::encode(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Version 0: the smallest that holds the text; 8-bit mode keeps the address exactly as written, letters' case too.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M),
                                                         &QRcode_free);
    if (!code)
        return store::Error{QStringLiteral("Адрес слишком длинный для QR-кода:\n%1").arg(text)};
    QrCode qr;
    qr.m_version = code->version;
    qr.m_size = code->width;
    qr.m_dark.resize(qsizetype(code->width) * code->width);
    for (qsizetype i = 0; i < qr.m_dark.size(); ++i)
        qr.m_dark[i] = (code->data[i] & 1) != 0; // the lowest bit is the module's colour, the others how it was made
    return qr;
}

QImage QrCode::image(int module) const
{
    const int side = (m_size + 2 * kQuietZone) * module;
    QImage img(side, side, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int y = 0; y < m_size; ++y)
        for (int x = 0; x < m_size; ++x)
            if (dark(x, y))
                p.fillRect((x + kQuietZone) * module, (y + kQuietZone) * module, module, module, Qt::black);
    return img;
}

} // namespace classroom
