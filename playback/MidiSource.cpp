/*
 * Reads a MIDI song, checks it and builds a synthesiser that feeds the pipeline's application
 * source, with the lyrics as its pictures. Opening refuses a song in stages, and the synthesiser
 * is stored only after the last check, so transposing has no effect before a successful open. The
 * chosen SoundFont is shared by the whole process behind a lock and read once for each song
 * opened: a change reaches later songs, not one already opened.
 */
#include "playback/MidiSource.h"

#include <QFileInfo>
#include <QMutex>

#include "platform/LogCategories.h"
#include "playback/karaoke/MidiFile.h"
#include "playback/karaoke/MidiSynth.h"
#include "playback/songs/LyricsPictures.h"
#include "playback/songs/SongFiles.h"
#include "playback/songs/SynthesisedSound.h"

namespace reelvista::playback {

namespace {

constexpr int kSampleRate = 48000;

struct ChosenSoundFont {
    QMutex lock;
    QString path;
};
ChosenSoundFont& chosenSoundFont() {
    static ChosenSoundFont chosen;
    return chosen;
}

QString soundFont() {
    ChosenSoundFont& chosen = chosenSoundFont();
    const QMutexLocker locker(&chosen.lock);
    // The result is built before the locker goes out of scope, so the shared string is copied
    // under the lock.
    return chosen.path.isEmpty() ? karaoke::MidiSynth::findSoundFont() : chosen.path;
}

}  // namespace

void MidiSource::useSoundFont(const QString& path) {
    ChosenSoundFont& chosen = chosenSoundFont();
    const QMutexLocker locker(&chosen.lock);
    chosen.path = path;
}

std::optional<SongSource::Song> MidiSource::open(const QString& path, QString* error) {
    const std::optional<QByteArray> bytes =
        songs::readSongFile(path, karaoke::MidiFile::kMaxBytes, error);
    if (!bytes)
        return std::nullopt;
    QString reason;
    std::optional<karaoke::MidiFile> read = karaoke::MidiFile::read(*bytes, &reason);
    if (!read) {
        qCDebug(lcGraph) << "MIDI song refused:" << reason;
        *error = QStringLiteral("这不是可以播放的 MIDI 文件。");
        return std::nullopt;
    }
    if (!read->hasNotes()) {
        *error = QStringLiteral("MIDI 文件中没有音符。");
        return std::nullopt;
    }
    if (!read->hasLyrics() &&
        QFileInfo(path).suffix().compare(QLatin1String("kar"), Qt::CaseInsensitive) == 0) {
        *error = QStringLiteral("KAR 卡拉 OK 文件中没有歌词。");
        return std::nullopt;
    }
    const auto song = std::make_shared<const karaoke::MidiFile>(std::move(*read));
    const QString font = soundFont();
    auto synth = std::make_shared<karaoke::MidiSynth>(song, kSampleRate, font);
    // An empty path or one that is no file gives the message about a missing SoundFont; an
    // existing file that fails to load is named instead.
    if (!synth->isValid()) {
        qCDebug(lcGraph) << "MIDI synthesiser:" << synth->errorString();
        *error = font.isEmpty() || !QFileInfo(font).isFile()
                     ? QStringLiteral(
                           "没有安装 General MIDI 音色库（SoundFont，例如 "
                           "timgm6mb-soundfont），无法播放 MIDI 歌曲。")
                     : QStringLiteral("无法载入音色库 %1，无法播放 MIDI 歌曲。").arg(font);
        return std::nullopt;
    }
    synth_ = synth;
    // The file name stays empty because the sound comes from the feed. The lambda and the member
    // share one synthesiser, so a transposition reaches the song being fed, and the feed keeps it
    // alive.
    return Song{{{}, [synth](GstElement* source) { songs::feedSynthesis(source, synth); }},
                std::make_shared<songs::LyricsPictures>(song->lyrics())};
}

bool MidiSource::transpose(int semitones) {
    if (!synth_)
        return false;
    synth_->setTranspose(semitones);
    return true;
}

}  // namespace reelvista::playback
