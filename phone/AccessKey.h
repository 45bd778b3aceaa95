#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace reelvista::phone {

// A fresh access key: 128 random bits from the system's generator, as 32 hexadecimal digits.
QByteArray newAccessKey();

// Whether two secrets are equal, in a time that does not tell how much of them matched.
bool sameSecret(QByteArrayView given, QByteArrayView expected);

}  // namespace reelvista::phone
