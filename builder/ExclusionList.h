#pragma once

#include <QString>
#include <QStringList>

namespace reelvista::builder {

// The extensions whose files are left out of the library, each with its leading dot.
class ExclusionList {
  public:
    ExclusionList() = default;
    explicit ExclusionList(QStringList entries) : entries_(std::move(entries)) {}

    // True when an entry equals the extension (dot included) with ASCII letters compared
    // without regard to case. An entry written without its dot matches nothing.
    bool IsFilteredExt(const QString& extension) const;

    const QStringList& entries() const { return entries_; }

  private:
    QStringList entries_;
};

// ASCII letters to upper case; every other character as it is.
QString asciiUpper(const QString& text);

// The stored form of the list: each entry trimmed, in upper case and followed by "|".
QString encodeExclusionValue(const QStringList& entries);
// The entries of a stored value: each text that a "|" ends, read while more than three
// characters remain. A text after the last "|" and empty texts are no entries, and neither is
// a last entry of two characters or fewer.
QStringList decodeExclusionValue(const QString& value);

}  // namespace reelvista::builder
