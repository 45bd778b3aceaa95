/*
 * Reads karaoke files whole into memory, judges whether they can be played, and puts every refusal
 * into words for the viewer. The functions that can fail write the reason through the error
 * pointer and then return nothing or false. On success they leave the pointer's target untouched,
 * so a caller must pass a valid one and look at the result first. Nothing is kept between calls.
 */
#include "playback/songs/SongFiles.h"

#include <QFile>
#include <QFileInfo>

#include "playback/karaoke/CdgDecoder.h"
#include "playback/karaoke/SoundFile.h"

namespace reelvista::playback::songs {

namespace {

// The packet modes of a CD+G file: nothing, line graphics, graphics, extended graphics.
bool isCdgMode(char command) {
    // The mode is in the low six bits. The top two are masked away, so a byte of 0xC9 counts as
    // mode 9.
    const int mode = command & 0x3F;
    return mode == 0 || mode == 8 || mode == 9 || mode == 10;
}

}  // namespace

std::optional<QByteArray> readSongFile(const QString& path, qint64 maxBytes, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取文件 %1。").arg(QFileInfo(path).fileName());
        return std::nullopt;
    }
    // Refuses by the reported size first, so that a huge file is never read.
    if (file.size() > maxBytes) {
        *error = QStringLiteral("文件 %1 太大（%2 字节），不是卡拉 OK 歌曲文件。")
                     .arg(QFileInfo(path).fileName())
                     .arg(file.size());
        return std::nullopt;
    }
    // One byte more than allowed is asked for, which shows when the file grew after the size
    // check; a file of exactly maxBytes still passes. An empty file is returned as empty bytes,
    // not as a failure.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) {
        *error =
            QStringLiteral("文件 %1 太大，不是卡拉 OK 歌曲文件。").arg(QFileInfo(path).fileName());
        return std::nullopt;
    }
    return bytes;
}

bool checkCdgGraphics(const QByteArray& bytes, QString* error) {
    constexpr int kPacket = karaoke::CdgDecoder::kPacketBytes;
    // Needs its own check: with no packets the share test below would compare 0 with 0 and accept
    // the file.
    if (bytes.isEmpty()) {
        *error = QStringLiteral("CD+G 图形文件是空的。");
        return false;
    }
    if (bytes.size() % kPacket != 0) {
        *error = QStringLiteral("CD+G 图形文件的长度（%1 字节）不是 24 字节的整数倍，文件已损坏。")
                     .arg(bytes.size());
        return false;
    }
    // Counts the packets whose first byte has a graphics mode. At least half must have one: of 10
    // packets, 5 are enough and 4 are refused.
    qsizetype graphics = 0;
    const qsizetype packets = bytes.size() / kPacket;
    for (qsizetype i = 0; i < packets; ++i)
        graphics += isCdgMode(bytes[i * kPacket]);
    // Random bytes hit one of the four modes in one packet of sixteen.
    if (graphics * 2 < packets) {
        *error = QStringLiteral("这不是 CD+G 图形文件（只有 %1 / %2 个数据包是图形）。")
                     .arg(graphics)
                     .arg(packets);
        return false;
    }
    return true;
}

std::optional<QString> soundBeside(const QString& path, QString* error) {
    const QString sound = karaoke::soundFileBeside(path);
    if (sound.isEmpty()) {
        *error = QStringLiteral("找不到与 %1 同名的声音文件（.mp3、.ogg、.flac、.wav 或 .m4a）。")
                     .arg(QFileInfo(path).fileName());
        return std::nullopt;
    }
    return sound;
}

QString zipRefusalText(const karaoke::ZippedSong::Failure& failure) {
    using karaoke::ZipRefusal;
    switch (failure.refusal) {
        case ZipRefusal::Unreadable:
            return QStringLiteral("无法读取压缩包。");
        case ZipRefusal::Damaged:
            return QStringLiteral("压缩包已损坏。");
        case ZipRefusal::Encrypted:
            return QStringLiteral("压缩包中的歌曲已加密。");
        case ZipRefusal::TooLarge:
            return QStringLiteral("压缩包中的文件太大。");
        case ZipRefusal::ZipBomb:
            return QStringLiteral("压缩包中的文件解压后异常巨大，拒绝读取。");
        case ZipRefusal::NoGraphics:
            return QStringLiteral("压缩包中没有 CD+G 图形文件。");
        case ZipRefusal::TwoGraphics:
            return QStringLiteral("压缩包中有不止一个 CD+G 图形文件。");
        case ZipRefusal::NoSound:
            return QStringLiteral("压缩包中没有与 CD+G 图形同名的声音文件。");
        // Has no sentence of its own and gets the general one below. With no default label, a
        // compiler can warn when a new refusal is left out.
        case ZipRefusal::None:
            break;
    }
    return QStringLiteral("压缩包无法播放。");
}

}  // namespace reelvista::playback::songs
