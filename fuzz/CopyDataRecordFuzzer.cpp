// The copy-data record as the first instance receives it: cbData bytes from another process.
#include <QtEndian>

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/CopyDataRecord.h"

using reelvista::platform::CopyDataRecord;
using reelvista::platform::copyDataText;
using reelvista::platform::makeCopyDataRecord;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto cbData = static_cast<std::uint32_t>(size);
    const QString text = copyDataText(reinterpret_cast<const char*>(data), cbData);

    // The text is the record's code units up to the first zero, within cbData bytes.
    FUZZ_CHECK(static_cast<std::uint64_t>(text.size()) <= cbData / 2, "text of %lld units",
               static_cast<long long>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const quint16 unit = qFromLittleEndian<quint16>(data + 2 * i);
        FUZZ_CHECK(unit != 0 && text[i].unicode() == unit, "unit %lld differs",
                   static_cast<long long>(i));
    }
    if (static_cast<std::uint64_t>(text.size()) < cbData / 2)
        FUZZ_CHECK(qFromLittleEndian<quint16>(data + 2 * text.size()) == 0,
                   "text ends before its zero");

    // What a second instance sends for that text gives it back.
    const CopyDataRecord record = makeCopyDataRecord(text);
    FUZZ_CHECK(record.dwData == 0, "dwData %u", record.dwData);
    FUZZ_CHECK(record.cbData() == 2 * (text.size() + 1), "cbData %u", record.cbData());
    FUZZ_CHECK(copyDataText(record) == text, "round trip changed the text");
    return 0;
}
