/*
 * Converts text to and from a record's bytes, with each UTF-16 code unit low byte first whatever
 * the machine's own order.
 */
#include "platform/CopyDataRecord.h"

#include <QtEndian>

namespace reelvista::platform {

CopyDataRecord makeCopyDataRecord(const QString& text) {
    CopyDataRecord record;
    // "AB" takes (2 + 1) * 2 = 6 bytes: 41 00 42 00 00 00.
    record.data.resize((text.size() + 1) * 2);
    auto* out = reinterpret_cast<uchar*>(record.data.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), out + 2 * i);
    qToLittleEndian<quint16>(0, out + 2 * text.size());
    return record;
}

QString copyDataText(const char* data, std::uint32_t cbData) {
    const auto* in = reinterpret_cast<const uchar*>(data);
    // Rounding down keeps each two-byte read inside cbData: 5 bytes give 2 units.
    const std::uint32_t units = cbData / 2;
    QString text;
    text.reserve(units);
    for (std::uint32_t i = 0; i < units; ++i) {
        const quint16 unit = qFromLittleEndian<quint16>(in + 2 * i);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

}  // namespace reelvista::platform
