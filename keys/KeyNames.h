#pragma once

#include <QByteArray>
#include <QString>

namespace reelvista::keys {

// What one key name binds: a character key (kind "1", matched on the typed character) or a
// named key (kind "2", matched on the key-down code). The code is decimal text; an empty code
// binds nothing.
struct KeyCode {
    QString kind;
    QString code;

    bool operator==(const KeyCode&) const = default;
};

inline const QString kCharacterKey = QStringLiteral("1");
inline const QString kNamedKey = QStringLiteral("2");

// The help key, wired in fixed.
inline constexpr int kVirtualKeyF1 = 112;

// The key code of a key name in 8-bit text. One byte is a character key whose code is that
// byte's value, letter case kept; anything longer is a named key looked up in upper case, and
// a name the table lacks binds nothing. An empty name binds nothing.
KeyCode KeyNameToCode(const QByteArray& name);

}  // namespace reelvista::keys
