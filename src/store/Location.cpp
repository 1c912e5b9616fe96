// Reading a database location from its text.
#include "Location.h"

#include <QUrl>
#include <QUrlQuery>

namespace store {
namespace {

// The scheme that display() writes and that parse() compares, ignoring case, with the text before
// "://".
const QString kScheme = QStringLiteral("postgresql");

// Builds the error that names what may be shown of the text and why it was refused, followed by
// the expected form of a server address.
Error refused(const QString &shown, const QString &why)
{
    return Error{QStringLiteral("Адрес базы данных на сервере «%1» не подходит: %2.\nОжидается адрес вида "
                                "postgresql://пользователь@сервер[:порт]/база[?sslmode=require].")
                     .arg(shown, why)};
}

} // namespace

QString ServerLocation::display() const
{
    QUrl url;
    url.setScheme(kScheme);
    url.setUserName(user);
    url.setHost(host);
    url.setPort(port);
    url.setPath(QLatin1Char('/') + database);
    QString text = url.toString(QUrl::FullyEncoded);
    // This is appended after encoding so that "?" and "=" stay as they are; sslmode=prefer is the
    // default and is never written.
    if (requireTls)
        text += QStringLiteral("?sslmode=require");
    return text;
}

Location Location::file(const QString &path)
{
    Location l;
    l.m_path = path;
    return l;
}

Location Location::server(const ServerLocation &server)
{
    Location l;
    l.m_isServer = true;
    l.m_server = server;
    return l;
}

Result<Location> Location::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Error{QStringLiteral("Не указано, где находится база данных.")};
    const qsizetype colon = trimmed.indexOf(QStringLiteral("://"));
    // A text without "://" is a file path, kept as given rather than trimmed.
    if (colon < 0)
        return file(text);

    // StrictMode makes the URL invalid on malformed escapes or characters that would otherwise be
    // silently corrected.
    const QUrl url(trimmed, QUrl::StrictMode);
    // What a message may show of the text: never a password, nor the part after "?", which may hold one.
    const QString shown =
        url.isValid()
            ? url.toString(QUrl::RemovePassword | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::FullyEncoded)
            : trimmed.left(colon) + QStringLiteral("://…");
    // The scheme is checked before validity, so a text naming another scheme gets this message
    // even when the rest is malformed.
    if (trimmed.left(colon).compare(kScheme, Qt::CaseInsensitive) != 0)
        return refused(shown, QStringLiteral("поддерживается только сервер PostgreSQL (адрес начинается с "
                                             "postgresql://)"));
    if (!url.isValid())
        return refused(shown, QStringLiteral("адрес записан с ошибкой"));
    if (!url.password().isEmpty() || trimmed.left(trimmed.indexOf(QLatin1Char('@')) + 1).count(QLatin1Char(':')) > 1)
        return refused(shown, QStringLiteral("пароль в адресе не пишут, его задают отдельно"));
    ServerLocation s;
    s.user = url.userName();
    s.host = url.host();
    s.port = url.port(5432);
    // The path "/psy" gives "psy"; a path of "/a/b" keeps a slash and is refused below.
    s.database = url.path().mid(1);
    // These parts are decoded, so an escaped control character such as %0A is caught here and
    // reported by its numeric code.
    for (const QString *part : {&s.user, &s.host, &s.database})
        for (const QChar c : *part)
            if (c.category() == QChar::Other_Control)
                return refused(shown, QStringLiteral("в адресе есть недопустимый знак (код %1)").arg(c.unicode()));
    if (s.user.isEmpty())
        return refused(shown, QStringLiteral("не указан пользователь (пользователь@сервер)"));
    if (s.host.isEmpty())
        return refused(shown, QStringLiteral("не указан сервер"));
    if (s.port < 1 || s.port > 65535)
        return refused(shown, QStringLiteral("порт должен быть числом от 1 до 65535"));
    if (s.database.isEmpty() || s.database.contains(QLatin1Char('/')))
        return refused(shown, QStringLiteral("не указана база данных (…/база)"));
    if (url.hasFragment())
        return refused(shown, QStringLiteral("лишняя часть после «#»"));
    // Only sslmode is accepted, and it may repeat; once require has been seen, a later prefer does
    // not clear it.
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto &[key, value] : items) {
        if (key != QLatin1String("sslmode"))
            return refused(shown, QStringLiteral("неизвестный параметр «%1» (допустим только sslmode)").arg(key));
        if (value == QLatin1String("require"))
            s.requireTls = true;
        else if (value != QLatin1String("prefer"))
            return refused(shown, QStringLiteral("sslmode может быть только require или prefer"));
    }
    return server(s);
}

} // namespace store
