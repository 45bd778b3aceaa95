/*
 * Checks the text record in both directions: UTF-16 bytes with a byte count are decoded to a
 * QString, and text is encoded with a closing zero unit and decoded again. The decode cases vary
 * the buffer and the count separately, because the count and not the buffer's length bounds the
 * read.
 */
#include <gtest/gtest.h>

#include "platform/CopyDataRecord.h"

using reelvista::platform::copyDataText;
using reelvista::platform::makeCopyDataRecord;

namespace {

// Writes the low byte of each unit first, so 0x7535 becomes the bytes 35 75 whatever the byte
// order of the host.
QByteArray utf16(std::initializer_list<quint16> units) {
    QByteArray bytes;
    for (quint16 u : units) {
        bytes.append(char(u & 0xff));
        bytes.append(char(u >> 8));
    }
    return bytes;
}

struct DecodeCase {
    const char* name;
    QByteArray data;
    quint32 cbData;
    QString expected;
};

class CopyDataDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(CopyDataDecode, TakesTextUpToZeroWithinCbData) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(copyDataText(c.data.constData(), c.cbData), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyDataDecode,
    ::testing::Values(DecodeCase{"terminator inside", utf16({'a', 'b', 0, 'x'}), 8, "ab"},
                      DecodeCase{"no terminator inside", utf16({'a', 'b', 'c'}), 6, "abc"},
                      DecodeCase{"cbData shorter than buffer", utf16({'a', 'b', 'c', 0}), 4, "ab"},
                      DecodeCase{"odd size drops last byte", utf16({'a', 'b', 'c'}), 5, "ab"},
                      DecodeCase{"one byte", utf16({'a'}), 1, ""},
                      DecodeCase{"empty", QByteArray(), 0, ""},
                      DecodeCase{"blanks kept", utf16({' ', ' ', 0}), 6, "  "},
                      DecodeCase{"chinese", utf16({0x7535, 0x5f71, 0}), 6,
                                 QString::fromUtf16(u"电影")}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "one byte" becomes
        // one_byte. Names must still differ after this change.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(CopyDataRecord, EncodesTextWithTerminatingZero) {
    const auto record = makeCopyDataRecord(QStringLiteral("/films/a.mkv"));
    EXPECT_EQ(record.dwData, 0u);
    // Twelve characters and the zero, two bytes each, make 26.
    EXPECT_EQ(record.cbData(), 2u * (12 + 1));
    EXPECT_EQ(record.data.right(2), QByteArray(2, '\0'));
    EXPECT_EQ(copyDataText(record), QStringLiteral("/films/a.mkv"));
}

TEST(CopyDataRecord, EmptyTextIsJustTheZero) {
    const auto record = makeCopyDataRecord(QString());
    EXPECT_EQ(record.cbData(), 2u);
    EXPECT_EQ(copyDataText(record), QString());
}

}  // namespace
