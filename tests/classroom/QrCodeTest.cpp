// The QR code of the session's address: a reader gets the address back from the picture the window shows, and the
// code is as small as the address allows.
#include "classroom/QrCode.h"
#include "TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using classroom::QrCode;

namespace {

// What zbarimg, a reader of its own, reads off the picture.
QString readBack(const QImage &image)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    EXPECT_TRUE(image.save(file));
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    EXPECT_TRUE(zbar.waitForFinished(30000)) << "zbarimg (Debian's zbar-tools) did not run";
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(QrCode, AReaderGetsTheAddressBackFromTheSmallestVersionThatHoldsIt)
{
    // Capacities of level M in bytes: version 1 holds 14, 2 holds 26, 3 holds 42, 4 holds 62.
    const struct {
        const char *address;
        int version;
    } cases[] = {
        {"http://10.0.0.1/", 2},                                // 16 bytes
        {"http://192.168.1.5:8080/", 2},                        // 24 bytes
        {"http://192.168.100.200:65535/", 3},                   // 29 bytes
        {"https://psychologist-7b.school.example.ru:8443/", 4}, // 47 bytes
        {"http://[fd12:3456:789a:1::25]:8080/", 3},             // 35 bytes
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        const QString address = QString::fromLatin1(c.address);
        const auto qr = QrCode::encode(address);
        ASSERT_TRUE(qr.ok()) << qr.error().message.toStdString();
        EXPECT_EQ(qr.value().version(), c.version);
        EXPECT_EQ(qr.value().size(), 17 + 4 * c.version);
        const QImage image = qr.value().image(4);
        EXPECT_EQ(image.width(), (qr.value().size() + 2 * QrCode::kQuietZone) * 4);
        EXPECT_EQ(readBack(image), address);
    }
}

// The three finder patterns stand in their corners: a picture drawn from the modules a corner off would not read.
TEST(QrCode, FinderPatternsStandInThreeCorners)
{
    const auto qr = QrCode::encode(QStringLiteral("http://192.168.1.5:8080/"));
    ASSERT_TRUE(qr.ok());
    const QrCode &q = qr.value();
    const int n = q.size();
    for (const auto &[x0, y0] : {std::pair{0, 0}, std::pair{n - 7, 0}, std::pair{0, n - 7}}) {
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x) {
                const bool ring = x == 0 || y == 0 || x == 6 || y == 6;
                const bool core = x >= 2 && x <= 4 && y >= 2 && y <= 4;
                EXPECT_EQ(q.dark(x0 + x, y0 + y), ring || core) << "module " << x0 + x << "," << y0 + y;
            }
    }
}

TEST(QrCode, AnAddressTooLongForAnyVersionIsRefused)
{
    const QString tooLong = QStringLiteral("http://example/") + QString(3000, QLatin1Char('a'));
    const auto qr = QrCode::encode(tooLong);
    ASSERT_FALSE(qr.ok());
    EXPECT_TRUE(qr.error().message.startsWith(QStringLiteral("Адрес слишком длинный для QR-кода")))
        << qr.error().message.toStdString();
}
