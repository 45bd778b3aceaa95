#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "tests/karaoke/CdgWriter.h"

namespace reelvista::test {

// The colours of the test songs' CD+G tables, by index.
enum CdgColour { kBlack, kRed, kGreen, kBlue, kWhite, kYellow, kMagenta, kCyan };

inline CdgWriter& withTestColours(CdgWriter& writer) {
    return writer.colours(0, {{{0, 0, 0},
                               {15, 0, 0},
                               {0, 15, 0},
                               {0, 0, 15},
                               {15, 15, 15},
                               {15, 15, 0},
                               {15, 0, 15},
                               {0, 15, 15}}});
}

// Pads the graphics with empty packets up to a time of the song.
inline CdgWriter& until(CdgWriter& writer, double seconds) {
    const auto packets = qint64(seconds * 300);
    if (writer.packetCount() < packets)
        writer.nothing(int(packets - writer.packetCount()));
    return writer;
}

// Eight seconds of CD+G graphics whose pictures tell the time:
//   0.0 s  a red screen
//   1.0 s  a memory preset to green (sent with its repeats)
//   1.5 s  a blue tile at tile row 5, column 10 (pixels 60…65, 60…71)
//   2.0 s  a scroll copy one tile to the right: the blue tile at pixels 66…71
//   2.5 s  a white border
//   3.0 s  an XOR tile on the blue one (colour 3 ^ 1): green at pixels 66…71
inline QByteArray cdgTestSong() {
    CdgWriter writer;
    withTestColours(writer).memoryPreset(kRed);
    until(writer, 1.0);
    for (int repeat = 0; repeat < 16; ++repeat)
        writer.memoryPreset(kGreen, repeat);
    until(writer, 1.5).solidTile(5, 10, kBlue);
    until(writer, 2.0).scroll(true, kBlack, 1, 0, 0, 0);
    until(writer, 2.5).borderPreset(kWhite);
    CdgWriter::TileRows all;
    all.fill(0x3F);
    until(writer, 3.0).tile(5, 11, kBlack, kRed, all, true);
    until(writer, 8.0);
    return writer.bytes();
}

// Eight seconds of screens of one colour each, changing every half second through red,
// green, blue, white, yellow, magenta and cyan, again and again.
inline QByteArray cdgColourClock() {
    CdgWriter writer;
    withTestColours(writer);
    for (int step = 0; step < 16; ++step)
        until(writer, step * 0.5).memoryPreset(kRed + step % 7);
    until(writer, 8.0);
    return writer.bytes();
}
inline int colourClockAt(qint64 ms) {
    return kRed + int(ms / 500) % 7;
}

// The lyrics of the test songs: a title and an artist, a line with word times, and a line
// without them (sung across its time).
inline QString lrcTestLyrics() {
    return QStringLiteral(
        "[ti:测试歌曲]\n"
        "[ar:测试歌手]\n"
        "[00:01.00]<00:01.00>我<00:01.50>们<00:02.00>一<00:02.50>起<00:03.00>\n"
        "[00:03.50]唱歌吧朋友\n"
        "[00:06.00]最后一行\n");
}
inline QByteArray inEncoding(const QString& text, QStringConverter::Encoding encoding) {
    QStringEncoder encoder(encoding);
    return encoder(text);
}
inline QByteArray inGb18030(const QString& text) {
    QStringEncoder encoder("GB18030");
    return encoder(text);
}

// A private folder of song files.
class SongFolder {
  public:
    bool isValid() const { return folder_.isValid(); }
    QString path(const QString& name) const { return QDir(folder_.path()).filePath(name); }
    QString root() const { return folder_.path(); }

    QString write(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path(name);
    }
    QString copy(const QString& from, const QString& name) const {
        QFile::remove(path(name));
        return QFile::copy(from, path(name)) ? path(name) : QString();
    }
    QByteArray read(const QString& from) const {
        QFile file(from);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // What the folder holds, names sorted.
    QStringList entries() const {
        return QDir(folder_.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

  private:
    QTemporaryDir folder_;
};

}  // namespace reelvista::test
