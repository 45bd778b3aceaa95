/*
 * Turns the help page and the two help settings into URLs and hands them to the desktop. A setting
 * that is refused becomes an empty URL, which open() reports as false without calling the desktop,
 * so the checks sit in the URL builders and the open functions just chain them.
 */
#include "dialogs/HelpCommands.h"

#include <QDesktopServices>
#include <QUrlQuery>

namespace reelvista::dialogs {

namespace {

bool open(const QUrl& url) {
    return url.isValid() && QDesktopServices::openUrl(url);
}

}  // namespace

QUrl helpPageUrl(const QString& programFolder) {
    return QUrl::fromLocalFile(programFolder + kHelpPageName);
}

QUrl homePageUrl(const HelpSettings& settings) {
    const QUrl url(settings.homePage.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return {};
    return url;
}

QUrl authorMailUrl(const HelpSettings& settings) {
    const QString address = settings.authorMail.trimmed();
    // An address with a question mark is refused, so the subject set below stays the message's
    // only preset field.
    if (address.isEmpty() || address.contains(QLatin1Char('?')))
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Reelvista"));
    url.setQuery(query);
    return url;
}

bool openHelp(const QString& programFolder) {
    return open(helpPageUrl(programFolder));
}

bool openHomePage(const QString& programFolder) {
    return open(homePageUrl(loadHelpSettings(programFolder)));
}

bool openAuthorMail(const QString& programFolder) {
    return open(authorMailUrl(loadHelpSettings(programFolder)));
}

}  // namespace reelvista::dialogs
