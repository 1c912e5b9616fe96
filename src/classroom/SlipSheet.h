// The sheet of slips of a class session with personal codes: one slip per pupil, cut out and handed round.
#pragma once

#include "base/Result.h"
#include "session/ClassSession.h"

#include <QString>
#include <QVector>

struct ChartsAndPrinting;
class QPagedPaintDevice;
class QWidget;
namespace Msg {
class Boxes;
}

namespace classroom {

// Ten slips to an A4 page, two across and five down, each in a frame to cut along: the group, the pupil's name, the
// code in large type, the address and its QR code. False when the device cannot be painted on.
bool paintSlips(QPagedPaintDevice &device, const QVector<session::Slip> &slips, const QString &address,
                const QString &group);

// The slips as a PDF at `path` (the next numbered name when it is taken); returns the path written.
store::Result<QString> writeSlipsPdf(const QVector<session::Slip> &slips, const QString &address, const QString &group,
                                     const QString &path);

// «Печать карточек…»: the print dialog over `parent` (through `printing`, the program's printing), or, on a
// computer without a printer, a PDF in the folder for what the program saves, which the user is told about.
void printSlips(const ChartsAndPrinting &printing, Msg::Boxes &boxes, QWidget *parent,
                const QVector<session::Slip> &slips, const QString &address, const QString &group);

} // namespace classroom
