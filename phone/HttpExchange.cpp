/*
 * Looks headers up by exact bytes in the order they came; only hasHeader() tells an empty value
 * from a missing header.
 */
#include "phone/HttpExchange.h"

namespace reelvista::phone {

QByteArray HttpRequest::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers)
        if (key == name)
            return value;
    return {};
}

bool HttpRequest::hasHeader(QByteArrayView name) const {
    for (const auto& header : headers)
        if (header.first == name)
            return true;
    return false;
}

}  // namespace reelvista::phone
