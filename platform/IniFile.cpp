/*
 * Edits INI text as a list of lines instead of a parsed tree. load fills lines_ and notes the byte
 * order mark and line ending, and save puts both back. findKey is the search that value and
 * setValue share: one reads at the place it returns, the other overwrites there or inserts after
 * sectionEnd. Edits stay in memory until save is called.
 */
#include "platform/IniFile.h"

#include <QFile>

#include "platform/SafeFile.h"

namespace reelvista::platform {

namespace {

std::optional<QString> sectionName(const QString& line) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    // The first closing bracket ends the name, so "[ Dialogs ] x" gives "Dialogs". Without one the
    // line is no header, and the section before it goes on.
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return trimmed.mid(1, close - 1).trimmed();
}

bool isComment(const QString& line) {
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

bool sameName(const QString& left, const QString& right) {
    return left.compare(right, Qt::CaseInsensitive) == 0;
}

}  // namespace

bool IniFile::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray content = file.readAll();
    byteOrderMark_ = content.startsWith("\xEF\xBB\xBF");
    if (byteOrderMark_)
        content.remove(0, 3);
    QString text = QString::fromUtf8(content);
    // A single CRLF anywhere makes save end every line with CRLF. The pairs are reduced to \n
    // before the split so that no line keeps their \r.
    lineEnd_ = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines_ = text.split(QLatin1Char('\n'));
    // A final line end leaves one empty piece that is no line.
    if (!lines_.isEmpty() && lines_.last().isEmpty())
        lines_.removeLast();
    return true;
}

bool IniFile::save(const QString& path) const {
    return save(path, nullptr);
}

bool IniFile::save(const QString& path, QString* error) const {
    QString text;
    // The last line gets an ending too, even if the loaded file had none there.
    for (const QString& line : lines_)
        text += line + lineEnd_;
    QByteArray bytes = text.toUtf8();
    if (byteOrderMark_)
        bytes.prepend("\xEF\xBB\xBF");
    return replaceFileContent(path, bytes, error);
}

// The first matching key wins, and the search goes on through later sections of the same name.
// sectionEnd follows the last line that is not blank, so a new key lands before the blank lines
// between sections: with [A], x=1, a blank line and [B], it is 1 for A, and setValue inserts at
// index 2. It stays -1 when the section is absent.
IniFile::KeyLine IniFile::findKey(const QString& section, const QString& key,
                                  qsizetype* sectionEnd) const {
    bool inSection = false;
    *sectionEnd = -1;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const QString& line = lines_[i];
        if (const auto name = sectionName(line)) {
            inSection = sameName(*name, section);
            if (inSection)
                *sectionEnd = i;
            continue;
        }
        if (!inSection)
            continue;
        if (!line.trimmed().isEmpty())
            *sectionEnd = i;
        if (isComment(line))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals >= 0 && sameName(line.left(equals).trimmed(), key))
            return {i, equals};
    }
    return {};
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    qsizetype sectionEnd = -1;
    const KeyLine found = findKey(section, key, &sectionEnd);
    if (found.line < 0)
        return std::nullopt;
    // Only the first = splits the line, so a=b=c has the value b=c. A key with nothing after the =
    // gives an empty string, not nullopt.
    return lines_[found.line].mid(found.equals + 1).trimmed();
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    qsizetype sectionEnd = -1;
    const KeyLine found = findKey(section, key, &sectionEnd);
    if (found.line >= 0) {
        // The key keeps its own spelling and the blanks around it.
        QString& line = lines_[found.line];
        line = line.left(found.equals + 1) + value;
    } else if (sectionEnd >= 0) {
        lines_.insert(sectionEnd + 1, key + QLatin1Char('=') + value);
    } else {
        lines_.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines_.append(key + QLatin1Char('=') + value);
    }
}

QStringList IniFile::sections() const {
    QStringList names;
    for (const QString& line : lines_) {
        if (const auto name = sectionName(line)) {
            if (!names.contains(*name, Qt::CaseInsensitive))
                names.append(*name);
        }
    }
    return names;
}

bool IniFile::hasSection(const QString& section) const {
    return sections().contains(section, Qt::CaseInsensitive);
}

void IniFile::addSection(const QString& section) {
    if (!hasSection(section))
        lines_.append(QLatin1Char('[') + section + QLatin1Char(']'));
}

void IniFile::removeSection(const QString& section) {
    // Lines before the first header belong to no section and are kept. A section that occurs twice
    // is removed in both places.
    bool inSection = false;
    QStringList kept;
    for (const QString& line : std::as_const(lines_)) {
        if (const auto name = sectionName(line))
            inSection = sameName(*name, section);
        if (!inSection)
            kept.append(line);
    }
    lines_ = kept;
}

}  // namespace reelvista::platform
