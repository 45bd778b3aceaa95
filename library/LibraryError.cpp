/*
 * Turns a failed Qt SQL operation into a LibraryError whose text starts with a sentence the user
 * can act on and ends with the driver's own text. A QPSQL connection is judged by its SQLSTATE and
 * by whether it is still open, any other by SQLite's result codes. Both ways meet in
 * throwWithExplanation, which logs and throws. withDiskState works on such a finished text and
 * knows it by its first sentence, so the explanation has to stay in front.
 */
#include "library/LibraryError.h"

#include <QSqlDatabase>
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
    // Matched as parts of the driver's text, in any case. No entry contains another, so their
    // order does not matter.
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
    // The low byte turns an extended code into its primary one: 266 & 0xff is 10, kIoError. A code
    // that is missing, not a number or 0 leaves the text as the only clue.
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
        // An empty explanation makes throwWithExplanation show the database's text alone.
        default:
            return {};
    }
}

struct ServerExplanation {
    QString text;
    LibraryError::Reason reason = LibraryError::Reason::Other;
};

// What a PostgreSQL server's error code (SQLSTATE) tells the user. A connection that is no
// longer open after the error was lost, whatever the code says.
ServerExplanation serverExplanationOf(const QSqlError& error, bool stillOpen) {
    const QString code = error.nativeErrorCode();
    using Reason = LibraryError::Reason;
    // Tested first, so that a closed connection outweighs the code: 53100 on a connection that is
    // no longer open is reported as ServerAway, not as a full disk.
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") ||
        code == QLatin1String("57P02") || code == QLatin1String("57P03") || !stillOpen)
        return {kServerLostExplanation, Reason::ServerAway};
    if (code == QLatin1String("28000") || code == QLatin1String("28P01"))
        return {kLoginRefusedExplanation, Reason::LoginRefused};
    if (code == QLatin1String("53100"))
        return {QStringLiteral("电影数据库服务器的磁盘已满，电影数据库不能写入。"), Reason::Other};
    if (code == QLatin1String("53300"))
        return {QStringLiteral("电影数据库服务器的连接数已满，请稍后再试。"), Reason::Other};
    // 55P03 also comes when a lock_timeout runs out, such as the one LibraryReplacement::commit
    // sets for its switch of the tables.
    if (code == QLatin1String("55P03") || code == QLatin1String("40P01") ||
        code == QLatin1String("40001"))
        return {QStringLiteral("电影数据库正被另一个程序使用，请稍后再试。"), Reason::Other};
    if (code == QLatin1String("42501") || code == QLatin1String("25006"))
        return {QStringLiteral("电影数据库服务器不允许这个用户写入电影数据库。"), Reason::Other};
    return {};
}

[[noreturn]] void throwWithExplanation(const QSqlError& error, const QString& whatFailed,
                                       const QString& explanation, LibraryError::Reason reason) {
    // The thrown text is never empty: whatFailed stands in when the driver says nothing. Otherwise
    // whatFailed goes to the log only.
    QString text = error.text().trimmed();
    if (text.isEmpty())
        text = whatFailed;
    qCWarning(lcLibrary).noquote() << whatFailed << "(" << error.nativeErrorCode() << "):" << text;
    throw LibraryError(explanation.isEmpty() ? text : explanation + QLatin1Char('\n') + text,
                       reason);
}

}  // namespace

// what() gives the text as UTF-8, while text() keeps the QString for display.
LibraryError::LibraryError(const QString& text, Reason reason)
    : std::runtime_error(text.toStdString()), text_(text), reason_(reason) {}

void throwSqlError(const QSqlError& error, const QString& whatFailed) {
    throwWithExplanation(error, whatFailed, explanationOf(error), LibraryError::Reason::Other);
}

void throwSqlError(const QSqlError& error, const QString& whatFailed,
                   const QSqlDatabase& database) {
    // The two-argument overload never returns, so the lines below run for a server only.
    if (database.driverName() != QLatin1String("QPSQL"))
        throwSqlError(error, whatFailed);
    // The open state is read here, so a caller must throw before it closes the connection; closed
    // earlier, any server error would pass for a lost connection.
    const ServerExplanation explanation = serverExplanationOf(error, database.isOpen());
    throwWithExplanation(error, whatFailed, explanation.text, explanation.reason);
}

QString withDiskState(const QString& text, const QString& databaseFile) {
    if (text.startsWith(kDiskFullExplanation) || !platform::diskAlmostFull(databaseFile))
        return text;
    // A write that failed for want of room often comes back as a plain I/O error.
    QString rest = text;
    // The full-disk sentence takes the place of the I/O one, so the user does not read two causes;
    // the database's text after it is kept. Any other text stays whole below the new sentence.
    if (rest.startsWith(kIoErrorExplanation))
        rest = rest.mid(kIoErrorExplanation.size()).trimmed();
    return kDiskFullExplanation + QLatin1Char('\n') + rest;
}

}  // namespace reelvista::library
