#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace reelvista::platform {

// An INI file held as its lines. Reading or changing one value leaves every other line as it
// was: names with blanks, comments, and the order of sections and keys. Section and key names
// are compared without regard to case; names and values are trimmed of blanks.
class IniFile {
  public:
    // False when the file cannot be read.
    bool load(const QString& path);
    // False when the file cannot be written.
    bool save(const QString& path) const;
    // The same, with the reason in error when the file cannot be written.
    bool save(const QString& path, QString* error) const;

    std::optional<QString> value(const QString& section, const QString& key) const;
    // Changes the key's line in place; a new key goes after the last line of its section, a
    // new section at the end of the file.
    void setValue(const QString& section, const QString& key, const QString& value);

    // Section names in the order of the file, each once.
    QStringList sections() const;
    bool hasSection(const QString& section) const;
    // An empty section at the end of the file, unless the section exists.
    void addSection(const QString& section);
    // Removes the section's header and every line up to the next header.
    void removeSection(const QString& section);

    const QStringList& lines() const { return lines_; }

  private:
    struct KeyLine {
        qsizetype line = -1;
        qsizetype equals = -1;
    };
    // The key's line, or the line after which a new key of the section goes, or neither.
    KeyLine findKey(const QString& section, const QString& key, qsizetype* sectionEnd) const;

    QStringList lines_;
    QString lineEnd_ = QStringLiteral("\n");
    bool byteOrderMark_ = false;
};

}  // namespace reelvista::platform
