#include "library/LibraryError.h"

#include <QSqlError>

#include <utility>

#include "platform/LogCategories.h"
#include "platform/SafeFile.h"

namespace reelvista::library {

namespace {

// SQLite's primary result codes (the low byte of an extended code).
enum SqliteCode {
    kPermission = 3,
    kBusy = 5,
    kLocked = 6,
    kReadOnly = 8,
    kIoError = 10,
    kCorrupt = 11,
    kFull = 13,
    kCannotOpen = 14,
    kNotADatabase = 26,
};

// SQLite's own texts for those codes, for errors that come without their code (a failed
// commit, for one).
int codeOfText(const QString& text) {
    static const std::pair<QLatin1StringView, int> kTexts[] = {
        {QLatin1StringView("file is not a database"), kNotADatabase},
        {QLatin1StringView("database disk image is malformed"), kCorrupt},
        {QLatin1StringView("database is locked"), kBusy},
        {QLatin1StringView("database table is locked"), kLocked},
        {QLatin1StringView("attempt to write a readonly database"), kReadOnly},
        {QLatin1StringView("database or disk is full"), kFull},
        {QLatin1StringView("unable to open database file"), kCannotOpen},
        {QLatin1StringView("disk I/O error"), kIoError},
    };
    for (const auto& [known, code] : kTexts) {
        if (text.contains(known, Qt::CaseInsensitive))
            return code;
    }
    return 0;
}

// What the user can do something about, said first; the database's own text follows.
QString explanationOf(const QSqlError& error) {
    bool ok = false;
    int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (!ok || code == 0)
        code = codeOfText(error.databaseText());
    switch (code) {
        case kCorrupt:
        case kNotADatabase:
            return QStringLiteral("电影数据库文件已损坏，或者不是数据库文件。");
        case kBusy:
        case kLocked:
            return QStringLiteral("电影数据库文件正被另一个程序使用，请稍后再试。");
        case kPermission:
        case kReadOnly:
            return QStringLiteral("电影数据库文件是只读的，不能写入。");
        case kFull:
            return kDiskFullExplanation;
        case kCannotOpen:
            return QStringLiteral("无法打开电影数据库文件。");
        case kIoError:
            return kIoErrorExplanation;
        default:
            return {};
    }
}

}  // namespace

LibraryError::LibraryError(const QString& text)
    : std::runtime_error(text.toStdString()), text_(text) {}

void throwSqlError(const QSqlError& error, const QString& whatFailed) {
    QString text = error.text().trimmed();
    if (text.isEmpty())
        text = whatFailed;
    qCWarning(lcLibrary).noquote() << whatFailed << "(" << error.nativeErrorCode() << "):" << text;
    const QString explanation = explanationOf(error);
    throw LibraryError(explanation.isEmpty() ? text : explanation + QLatin1Char('\n') + text);
}

QString withDiskState(const QString& text, const QString& databaseFile) {
    if (text.startsWith(kDiskFullExplanation) || !platform::diskAlmostFull(databaseFile))
        return text;
    // A write that failed for want of room often comes back as a plain I/O error.
    QString rest = text;
    if (rest.startsWith(kIoErrorExplanation))
        rest = rest.mid(kIoErrorExplanation.size()).trimmed();
    return kDiskFullExplanation + QLatin1Char('\n') + rest;
}

}  // namespace reelvista::library
