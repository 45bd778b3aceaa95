#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace reelvista::platform {

// The record a second instance hands to the first: an application value (`dwData`) and
// `cbData` bytes holding one UTF-16 text followed by a zero code unit.
struct CopyDataRecord {
    std::uint32_t dwData = 0;
    QByteArray data;  // exactly cbData bytes

    std::uint32_t cbData() const { return static_cast<std::uint32_t>(data.size()); }
};

// Largest record the receiver accepts; a larger one is refused before it is read.
inline constexpr std::uint32_t kMaxCopyDataBytes = 64 * 1024;

// The record for one text: dwData 0, cbData = 2 × (code units + 1), little-endian UTF-16.
CopyDataRecord makeCopyDataRecord(const QString& text);

// The text of a record: code units up to the first zero, never beyond cbData bytes. A
// record without a zero yields cbData / 2 code units; a trailing odd byte is ignored.
QString copyDataText(const char* data, std::uint32_t cbData);
inline QString copyDataText(const CopyDataRecord& record) {
    return copyDataText(record.data.constData(), record.cbData());
}

}  // namespace reelvista::platform
