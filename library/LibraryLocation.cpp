/*
 * Reads a server address from text into its parts and writes the parts back as text. Parsing stops
 * at the first problem, so a result holds either an address or a problem, not both. A password is
 * looked for before QUrl parses the text and once more among the options.
 */
#include "library/LibraryLocation.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace reelvista::library {

namespace {

const QString kExample = QStringLiteral("postgresql://用户@主机:端口/数据库");
const QString kNoPassword =
    QStringLiteral("服务器的地址里不能写密码：密码请放在 ~/.pgpass 文件或 PGPASSWORD 环境变量里");

ServerAddressParse refused(const QString& why) {
    return {std::nullopt, why + QStringLiteral("（应写成 %1）").arg(kExample)};
}

}  // namespace

QString ServerAddress::text() const {
    QString text = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        text += user + QLatin1Char('@');
    // An IPv6 host has colons of its own; the brackets keep the port apart, as in "[::1]:5432".
    text += host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    if (port > 0)
        text += QLatin1Char(':') + QString::number(port);
    if (!database.isEmpty())
        text += QLatin1Char('/') + database;
    return text;
}

ServerAddressParse parseServerAddress(const QString& text) {
    const QString trimmed = text.trimmed();
    const qsizetype schemeEnd = trimmed.indexOf(QLatin1String("://"));
    const QString scheme = schemeEnd < 0 ? QString() : trimmed.left(schemeEnd).toLower();
    if (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres"))
        return refused(QStringLiteral("这不是 PostgreSQL 服务器的地址"));

    // Checked before anything else is said about the text, so that no message carries it.
    const QString authority = trimmed.mid(schemeEnd + 3).section(QLatin1Char('/'), 0, 0);
    // Takes what stands before the last "@": "bob:x@db:5432" gives "bob:x" and is refused,
    // "bob@db:5432" gives "bob" and passes. Without an "@" the part is empty, so the port's colon
    // does not count.
    if (authority.section(QLatin1Char('@'), 0, -2).contains(QLatin1Char(':')))
        return {std::nullopt, kNoPassword};
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return refused(QStringLiteral("PostgreSQL 服务器的地址写得不对"));

    ServerAddress address;
    address.user = url.userName(QUrl::FullyDecoded);
    address.host = url.host(QUrl::FullyDecoded);
    // QUrl gives -1 for a port left out, which is stored as 0. A written 0 is refused, as it would
    // be taken for the default.
    if (url.port() == 0)
        return refused(QStringLiteral("PostgreSQL 服务器的端口写得不对"));
    address.port = std::max(url.port(), 0);
    QString path = url.path(QUrl::FullyDecoded);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.contains(QLatin1Char('/')))
        return refused(QStringLiteral("PostgreSQL 服务器的数据库名写得不对"));
    address.database = path;
    if (!url.fragment().isEmpty())
        return refused(QStringLiteral("PostgreSQL 服务器的地址写得不对"));

    const QUrlQuery query(url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
            return {std::nullopt, kNoPassword};
        // LibraryConnection quotes an option's value but not its name, so a name may hold only
        // ASCII letters, digits and underscores.
        bool simple = !name.isEmpty();
        for (const QChar c : name)
            simple = simple && (c.isLetterOrNumber() || c == u'_') && c.unicode() < 128;
        if (!simple)
            return refused(QStringLiteral("PostgreSQL 服务器的地址里有写得不对的设置"));
        address.options.append({name, value});
    }
    return {address, {}};
}

}  // namespace reelvista::library
