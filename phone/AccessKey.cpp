/*
 * Makes random access keys and compares secrets without stopping at the first difference.
 */
#include "phone/AccessKey.h"

#include <QRandomGenerator>

#include <array>

namespace reelvista::phone {

QByteArray newAccessKey() {
    std::array<quint32, 4> bits{};
    QRandomGenerator::system()->fillRange(bits.data(), bits.size());
    return QByteArray(reinterpret_cast<const char*>(bits.data()), sizeof(bits)).toHex();
}

bool sameSecret(QByteArrayView given, QByteArrayView expected) {
    // An empty expected secret matches nothing, not even an empty one.
    if (expected.isEmpty())
        return false;
    // The length of the expected secret is no secret; its content is.
    unsigned difference = given.size() == expected.size() ? 0u : 1u;
    // A shorter given secret is filled up with zeros; the length test above already makes it
    // unequal.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const char g = i < given.size() ? given[i] : '\0';
        difference |= unsigned(quint8(g) ^ quint8(expected[i]));
    }
    return difference == 0;
}

}  // namespace reelvista::phone
