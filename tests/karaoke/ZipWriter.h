/*
 * Builds a zip archive in memory from a list of entries, with fields a test can falsify. add()
 * collects entries, and bytes() then lays out the local headers with their data, the central
 * directory and the end record in one pass. What the two headers of an entry have in common is
 * built once, so a false size or flag appears the same in both. Nothing is checked on the way, and
 * the entries are kept, so bytes() can be called again after further add() calls.
 */
#pragma once

#include <zlib.h>

#include <QByteArray>
#include <QList>

#include <optional>
#include <utility>

namespace reelvista::test {

// Writes zip archives byte by byte for the tests, so that an entry can lie about its sizes,
// claim encryption or carry any name.
class ZipWriter {
  public:
    struct Entry {
        // Not explicit, so that a test can pass a braced list such as {"s.cdg", data, false}
        // straight to add().
        Entry(QByteArray entryName, QByteArray entryData, bool deflated = true)
            : name(std::move(entryName)), data(std::move(entryData)), deflate(deflated) {}

        QByteArray name;
        QByteArray data;
        bool deflate = true;
        bool encrypted = false;               // the encryption flag only; the data stay as they are
        std::optional<quint32> declaredSize;  // the inflated size written in the headers
    };

    // Names are not compared, so the same name can be added twice and gives two entries in the
    // order of the calls.
    ZipWriter& add(Entry entry) {
        entries_.append(std::move(entry));
        return *this;
    }
    ZipWriter& add(const QByteArray& name, const QByteArray& data) {
        return add(Entry{name, data});
    }

    QByteArray bytes() const {
        QByteArray archive;
        QByteArray directory;
        for (const Entry& entry : entries_) {
            const QByteArray packed = entry.deflate ? rawDeflate(entry.data) : entry.data;
            // The checksum covers the data before packing, as the format asks, and stays true even
            // when declaredSize is false.
            const auto crc =
                quint32(crc32(0, reinterpret_cast<const Bytef*>(entry.data.constData()),
                              uInt(entry.data.size())));
            const quint32 size = entry.declaredSize.value_or(quint32(entry.data.size()));
            const quint16 flags = (entry.encrypted ? 0x0001 : 0) | 0x0800;  // names in UTF-8
            const quint16 method = entry.deflate ? 8 : 0;
            // Taken before the local header is appended, since the directory must point at the
            // header's first byte; the first entry has offset 0.
            const auto offset = quint32(archive.size());

            // The 26 bytes that follow the signature in a local header. The directory record
            // repeats them after its own signature and "made by" field.
            QByteArray common;
            put16(common, 20);  // version needed
            put16(common, flags);
            put16(common, method);
            put16(common, 0);     // time
            put16(common, 0x21);  // date: 1980-01-01
            put32(common, crc);
            // The packed size is the real one; a reader can still step over the data when the
            // inflated size is a lie.
            put32(common, quint32(packed.size()));
            put32(common, size);
            put16(common, quint16(entry.name.size()));
            put16(common, 0);  // extra field

            put32(archive, 0x04034b50);
            archive += common + entry.name + packed;

            put32(directory, 0x02014b50);
            put16(directory, 0x031E);  // made by: Unix, 3.0
            directory += common;
            put16(directory, 0);  // comment
            put16(directory, 0);  // disk
            put16(directory, 0);  // internal attributes
            put32(directory, 0);  // external attributes
            put32(directory, offset);
            directory += entry.name;
        }
        // Must be read before the directory is appended, or the end record would point past it.
        const auto directoryOffset = quint32(archive.size());
        archive += directory;
        put32(archive, 0x06054b50);
        put16(archive, 0);
        put16(archive, 0);
        // The count is written twice: entries on this disk and entries in total. Being 16 bits
        // wide, it holds up to 65535.
        put16(archive, quint16(entries_.size()));
        put16(archive, quint16(entries_.size()));
        put32(archive, quint32(directory.size()));
        put32(archive, directoryOffset);
        put16(archive, 0);
        return archive;
    }

    static QByteArray rawDeflate(const QByteArray& data) {
        z_stream stream{};
        // A negative window size asks zlib for a bare deflate stream without its own header and
        // checksum, which is what method 8 in a zip means.
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        // deflateBound() gives room for the worst case, so one call with Z_FINISH can take the
        // whole input and no loop is needed.
        QByteArray packed(int(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
        // The cast is needed because zlib's next_in is by default not a pointer to const;
        // deflate() does not write to its input.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        stream.avail_in = uInt(data.size());
        stream.next_out = reinterpret_cast<Bytef*>(packed.data());
        stream.avail_out = uInt(packed.size());
        deflate(&stream, Z_FINISH);
        // Cuts the buffer from the bound to the bytes really produced.
        packed.truncate(qsizetype(stream.total_out));
        deflateEnd(&stream);
        return packed;
    }

  private:
    // Zip numbers have the low byte first: 0x0800 becomes 00 08.
    static void put16(QByteArray& bytes, quint16 value) {
        bytes += char(value);
        bytes += char(value >> 8);
    }
    // Low half first, so the signature 0x04034b50 comes out as 50 4B 03 04, which begins with the
    // letters PK.
    static void put32(QByteArray& bytes, quint32 value) {
        put16(bytes, quint16(value));
        put16(bytes, quint16(value >> 16));
    }

    QList<Entry> entries_;
};

}  // namespace reelvista::test
