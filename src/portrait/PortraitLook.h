// The look the portrait screen's tabs share: the colours and fonts of its frames, boxes and captions.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace portrait_look {

inline const QColor kBackColour(0xC0, 0xFF, 0xFF);
inline const QColor kCaptionColour(0x80, 0x00, 0x00);
inline const QColor kTextColour(0x00, 0x00, 0xC0);
inline const QColor kHeadingColour(0x80, 0x00, 0x80);

inline QFont captionFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(11.25);
    f.setBold(true);
    f.setItalic(true);
    return f;
}

inline QFont boxFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(12);
    f.setBold(true);
    f.setItalic(true);
    return f;
}

} // namespace portrait_look
