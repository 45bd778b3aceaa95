// Karaoke formats against real time, each against a reference measured in the same run:
// decoding a 4-minute CD+G song (goal: at least 1,000 times real time) against a plain pass
// over its bytes, the replay a seek to 3:00 costs, a picture of the lyrics at 1280×720, and
// synthesising a MIDI song.
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "playback/karaoke/CdgDecoder.h"
#include "playback/karaoke/LyricsPainter.h"
#include "playback/karaoke/MidiFile.h"
#include "playback/karaoke/MidiSynth.h"
#include "tests/karaoke/CdgWriter.h"
#include "tests/karaoke/MidiWriter.h"

using reelvista::karaoke::CdgDecoder;
using reelvista::karaoke::LyricsLine;
using reelvista::karaoke::LyricsPainter;
using reelvista::karaoke::LyricsTimeline;
using reelvista::karaoke::MidiFile;
using reelvista::karaoke::MidiSynth;
using reelvista::test::CdgWriter;
using reelvista::test::midiFile;
using reelvista::test::MidiTrack;

namespace {

// Timed rounds only; best() runs the work once more before them, eight times in all.
constexpr int kRounds = 7;
// CD+G carries 300 packets a second, so 240 s make 72,000. Change this together with kSongSeconds.
constexpr qint64 kSongPackets = 72'000;  // 4 minutes
constexpr double kSongSeconds = 240;

// Keeps the compiler from dropping the work measured.
void touch(const void* data) {
    // The empty assembly emits no instruction, but it takes the pointer and declares that memory
    // may be read or changed, so the compiler must have the results in place by then.
    asm volatile("" : : "r"(data) : "memory");
}

// The best of several rounds, in seconds.
double best(const std::function<void()>& work) {
    // A start value above any real round. The minimum is kept because other load on the machine
    // can only make a round slower. The work runs repeatedly, so whatever it captures by reference
    // carries over from round to round.
    double fastest = 1e9;
    work();  // warm the caches
    for (int i = 0; i < kRounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        fastest = std::min(fastest, took.count());
    }
    return fastest;
}

// A song as a disc has them: a colour table and a cleared screen every half minute (with the
// preset's repeats), the lyrics wiped tile by tile, an XOR highlight, a scroll now and then,
// and many packets that draw nothing.
QByteArray cdgSong() {
    // The fixed seed gives the same sequence of numbers in every run, so that runs can be
    // compared.
    std::mt19937 random(1);
    CdgWriter writer;
    while (writer.packetCount() < kSongPackets) {
        // 9,000 packets are 30 s. The test needs the count to land exactly on a multiple, so a
        // pass outside this block that added more than one packet could step over it.
        if (writer.packetCount() % 9000 == 0) {
            std::array<CdgWriter::Colour, 8> colours{};
            for (auto& c : colours)
                c = {int(random() % 16), int(random() % 16), int(random() % 16)};
            // The table of 16 colours goes out in two halves, starting at 0 and at 8.
            writer.colours(0, colours).colours(8, colours);
            for (int repeat = 0; repeat < 16; ++repeat)
                writer.memoryPreset(int(random() % 16), repeat);
            writer.borderPreset(int(random() % 16));
        }
        // A tile is 6 pixels wide and 12 high, so each row keeps six random bits. The 300x216
        // picture holds 50 columns and 18 rows of tiles, which gives the ranges used below.
        CdgWriter::TileRows rows{};
        for (auto& row : rows)
            row = std::uint8_t(random() & 0x3F);
        // Out of 16 draws, on average four write a plain tile, one an XOR tile and one may scroll;
        // the other ten draw nothing.
        switch (random() % 16) {
            case 0:
            case 1:
            case 2:
            case 3:
                writer.tile(int(random() % 18), int(random() % 50), int(random() % 16),
                            int(random() % 16), rows);
                break;
            case 4:
                writer.tile(int(random() % 18), int(random() % 50), int(random() % 16),
                            int(random() % 16), rows, true);
                break;
            case 5:
                // One in 40 of these cases scrolls, about one packet in 640, or some 110 in the
                // song.
                if (random() % 40 == 0)
                    writer.scroll(random() % 2 == 0, 0, int(random() % 3), int(random() % 6),
                                  int(random() % 3), int(random() % 12));
                else
                    writer.nothing();
                break;
            default:
                writer.nothing();
                break;
        }
    }
    // The last pass may write more than one packet, so the song is cut to exactly kSongPackets.
    // The plain pass relies on this: it reads whole packets without checking for the end.
    return writer.bytes().left(kSongPackets * CdgDecoder::kPacketBytes);
}

void cdgFigures() {
    const QByteArray song = cdgSong();
    std::printf("CD+G: a 4-minute song of %lld packets (%lld bytes); best of %d rounds\n",
                kSongPackets, qint64(song.size()), kRounds);

    // The reference reads every byte and counts the packets whose command is 9, the CD+G command.
    // The mask keeps the six low bits, the ones that carry graphics data.
    const double plainPass = best([&song] {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(song.constData());
        std::uint64_t graphics = 0;
        std::uint64_t sum = 0;
        for (qsizetype i = 0; i < song.size(); i += CdgDecoder::kPacketBytes) {
            graphics += (bytes[i] & 0x3F) == 9;
            for (int j = 0; j < CdgDecoder::kPacketBytes; ++j)
                sum += bytes[i + j] & 0x3F;
        }
        touch(&graphics);
        touch(&sum);
    });
    // Each round needs a new decoder, so that it starts at the first packet; building it is part
    // of the time.
    const double decode = best([&song] {
        CdgDecoder decoder(song);
        decoder.advanceTo(kSongPackets);
        const QImage picture = decoder.takePicture();
        touch(picture.constBits());
    });
    // 180 s in nanoseconds, which is packet 54,000.
    const qint64 threeMinutes = CdgDecoder::packetsAt(180'000'000'000);
    CdgDecoder seeking(song);
    double seek = 1e9;
    // Not done with best(), because the way back to the end of the song must stay outside the
    // timing. Only the jump back to 3:00 and its picture are measured.
    for (int round = 0; round < kRounds; ++round) {
        seeking.advanceTo(kSongPackets);  // at the end, then back to 3:00
        const auto start = std::chrono::steady_clock::now();
        seeking.advanceTo(threeMinutes);
        const QImage picture = seeking.takePicture();
        touch(picture.constBits());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        seek = std::min(seek, took.count());
    }
    // One picture is too short to time well, so each round takes 100 and the result is divided by
    // 100. The decoder still stands at 3:00 from the rounds above.
    const double picture = best([&seeking] {
                               for (int i = 0; i < 100; ++i) {
                                   const QImage frame = seeking.takePicture();
                                   touch(frame.constBits());
                               }
                           }) /
                           100;

    // Times are kept in seconds and printed in ms. The speed is the song's length over the time: a
    // decode in 0.12 s is 240 / 0.12 = 2,000 times real time.
    std::printf("%-44s %10s %12s\n", "case", "ms", "x real time");
    std::printf("%-44s %10.2f %12.0f\n", "reference: plain pass over the bytes", plainPass * 1e3,
                kSongSeconds / plainPass);
    std::printf("%-44s %10.2f %12.0f\n", "decode the whole song and take its picture", decode * 1e3,
                kSongSeconds / decode);
    std::printf("%-44s %10.2f %12s\n", "seek from the end to 3:00 (replay + picture)", seek * 1e3,
                "-");
    std::printf("%-44s %10.3f %12s\n", "take one picture (300x216, BGRx)", picture * 1e3, "-");
    std::printf("decoding against the plain pass: %.1fx its time\n", decode / plainPass);
    std::printf("goal (4-minute song decoded in under 0.25 s, at least 1,000x real time): %s\n",
                decode < 0.25 ? "met" : "NOT met");
}

void lyricsFigures() {
    QList<LyricsLine> lines;
    // Lines start 4 s apart, with six words 500 ms apart: the third line starts at 8,000 ms and
    // its last word at 10,500 ms.
    for (int i = 0; i < 40; ++i) {
        LyricsLine line;
        line.startMs = i * 4000;
        for (int w = 0; w < 6; ++w)
            line.words.append({line.startMs + w * 500, QStringLiteral("我们一起")});
        lines.append(line);
    }
    const LyricsTimeline timeline({QStringLiteral("歌名"), QStringLiteral("歌手")}, lines);
    const LyricsPainter painter(timeline);
    QImage frame(1280, 720, QImage::Format_RGB32);
    // Runs on across the rounds instead of starting again. Eight runs of 25 pictures, 40 ms apart,
    // cover 0 to 7,960 ms, so no moment is painted twice and the first two lines are both reached.
    qint64 ms = 0;
    const double perFrame = best([&] {
                                for (int i = 0; i < 25; ++i) {
                                    painter.paint(frame, ms);
                                    ms += 40;
                                    touch(frame.constBits());
                                }
                            }) /
                            25;
    std::printf(
        "\nLyrics: one 1280x720 picture of two lines: %.2f ms (%.0f pictures a second; "
        "a 25-frame video needs 25)\n",
        perFrame * 1e3, 1.0 / perFrame);
}

void midiFigures() {
    // A minute of four voices in eighth notes at 120 bpm and a drum beat.
    MidiTrack track;
    track.bpm(120).program(0, 0).program(1, 48).program(2, 33).program(3, 73);
    // Half of the 480 ticks per quarter note given to midiFile below. 240 steps of 240 ticks are
    // 120 quarter notes, which last 60 s at 120 bpm.
    constexpr int kEighth = 240;
    for (int step = 0; step < 240; ++step) {
        const auto tick = quint32(step * kEighth);
        track.at(tick);
        for (int voice = 0; voice < 4; ++voice)
            track.noteOn(voice, 48 + voice * 7 + step % 12, 90);
        // Channel 9, counted from 0, is the drum channel in General MIDI, so it gets no program
        // above. The beat alternates between two drum notes.
        track.noteOn(9, step % 2 ? 42 : 36, 100);
        // Notes end 10 ticks before the next step, so each one is released before the next starts.
        // The pitch must be computed as in noteOn, or the release would not find its note.
        track.at(tick + kEighth - 10);
        for (int voice = 0; voice < 4; ++voice)
            track.noteOff(voice, 48 + voice * 7 + step % 12);
        track.noteOff(9, step % 2 ? 42 : 36);
    }
    // Parsed once and shared by the synths of both rates, so reading the file is not in the
    // timing.
    const auto song =
        std::make_shared<const MidiFile>(*MidiFile::read(midiFile(0, 480, {track.chunk()})));
    const double seconds = double(song->durationUs()) / 1e6;
    for (int rate : {44'100, 48'000}) {
        MidiSynth synth(song, rate);
        if (!synth.isValid()) {
            std::printf("\nMIDI: %s\n", qPrintable(synth.errorString()));
            return;
        }
        // Room for 1,024 stereo frames, two floats each. The loop below steps by the same 1,024;
        // change both together.
        std::vector<float> buffer(2 * 1024);
        const auto start = std::chrono::steady_clock::now();
        const qint64 frames = MidiSynth::framesAt(song->durationUs(), rate);
        // The last call fills a whole buffer even when fewer frames are left. Exactly 60 s at
        // 44,100 Hz are 2,646,000 frames, so 2,584 calls.
        for (qint64 done = 0; done < frames; done += 1024) {
            synth.render(buffer);
            touch(buffer.data());
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf(
            "\nMIDI: %.0f s of five voices at %d Hz, float stereo, in %.3f s: %.0fx real "
            "time",
            seconds, rate, took.count(), seconds / took.count());
    }
    // The MIDI lines begin with a newline instead of ending with one, so the last is closed here.
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform when constructed. A
    // platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    cdgFigures();
    lyricsFigures();
    midiFigures();
    return 0;
}
