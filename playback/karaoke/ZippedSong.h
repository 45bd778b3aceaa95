#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace reelvista::karaoke {

// Why a zipped song is not played.
enum class ZipRefusal {
    None,
    Unreadable,   // the archive cannot be opened or read
    Damaged,      // not a zip, cut off, inconsistent, or an entry that does not inflate right
    Encrypted,    // the graphics or the sound entry is encrypted
    TooLarge,     // an entry declares more than the bound
    ZipBomb,      // an entry declares far more than it packs, or inflates to more than declared
    NoGraphics,   // no ".cdg" entry
    TwoGraphics,  // more than one ".cdg" entry
    NoSound,      // no sound entry of the graphics entry's name
};

// An MP3+G song from a zip archive: its one ".cdg" entry and the sound entry of the same base
// name (".mp3", else ".ogg", ".flac", ".wav", ".m4a", any letter case; in the same folder of
// the archive, else in any), both read into memory. Nothing is written to the disk: the
// names inside the archive are only compared, never used as paths.
//
// The archive is read with libzip: a zip is all it has to open, and libzip checks the archive's
// consistency (ZIP_CHECKCONS), tells the encryption method of each entry and verifies each
// entry's checksum as it inflates.
struct ZippedSong {
    // An entry may declare at most this many bytes.
    static constexpr qint64 kMaxEntryBytes = 200LL * 1024 * 1024;
    // An entry above this size that declares more than this ratio to its packed size is a
    // bomb: deflate packs no real data that tightly, and neither graphics nor sound grow so.
    static constexpr qint64 kBombFloorBytes = 16LL * 1024 * 1024;
    static constexpr qint64 kMaxRatio = 1000;

    struct Failure {
        ZipRefusal refusal = ZipRefusal::None;
        QString reason;
    };

    static std::optional<ZippedSong> open(const QString& path, Failure* failure = nullptr);
    static std::optional<ZippedSong> fromBytes(const QByteArray& archive,
                                               Failure* failure = nullptr);

    QString graphicsName;  // the entries' names in the archive, for messages
    QString soundName;
    QString soundSuffix;  // the sound entry's suffix in lower case ("mp3")
    QByteArray graphics;
    QByteArray sound;
};

}  // namespace reelvista::karaoke
