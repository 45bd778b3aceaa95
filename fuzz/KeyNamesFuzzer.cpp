// Key names as a key-map file spells them: one character, or a name of the table in any
// letter case; anything else binds nothing.
#include <cstddef>
#include <cstdint>

#include "keys/KeyNames.h"
#include "fuzz/FuzzSupport.h"

using reelvista::keys::KeyCode;
using reelvista::keys::KeyNameToCode;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray name(reinterpret_cast<const char*>(data), qsizetype(size));
    const KeyCode code = KeyNameToCode(name);

    if (name.size() <= 1) {
        FUZZ_CHECK(code.kind == reelvista::keys::kCharacterKey, "kind %s",
                   code.kind.toUtf8().constData());
        FUZZ_CHECK(code.code == (name.isEmpty() ? QString() : QString::number(uchar(name[0]))),
                   "code %s", code.code.toUtf8().constData());
        return 0;
    }
    FUZZ_CHECK(code.kind == reelvista::keys::kNamedKey, "kind %s", code.kind.toUtf8().constData());
    if (code.code.isEmpty())
        return 0;
    // A bound name is a short ASCII word, any letter case binds the same key, and the code is
    // a key code that a key-down event can carry.
    bool number = false;
    const int value = code.code.toInt(&number);
    FUZZ_CHECK(number && value > 0 && value < 256, "code %s", code.code.toUtf8().constData());
    FUZZ_CHECK(name.size() <= 8, "a long name binds %d", value);
    FUZZ_CHECK(KeyNameToCode(name.toLower()) == code && KeyNameToCode(name.toUpper()) == code,
               "letter case changes what %s binds", name.constData());
    return 0;
}
