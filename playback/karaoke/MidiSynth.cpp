/*
 * Turns a song's timed messages into stereo PCM by walking them with a cursor while libfluidsynth
 * renders the stretches between them. The constructor builds settings, synthesiser and SoundFont
 * in that order and sets valid_ only when all three stand; without it, rendering gives silence but
 * the position still advances. cursor_ and position_ belong together: a render moves both forward,
 * and a seek rebuilds the cursor from the song's start. sounding_ ties each written note to the
 * key really started, so that its release still reaches it after the transposition has changed.
 */
#include "playback/karaoke/MidiSynth.h"

#include <fluidsynth.h>

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <mutex>
#include <utility>

Q_LOGGING_CATEGORY(lcMidiSynth, "reelvista.karaoke.synth", QtWarningMsg)

namespace reelvista::karaoke {

namespace {

constexpr int kDrumChannel = 9;  // channel 10 of the General MIDI numbering
// TimGM6mb is quiet at the library's default gain of 0.2.
constexpr double kGain = 0.5;

// libfluidsynth prints its notes to the terminal unless told where they go.
void logFromSynth(int level, const char* message, void*) {
    // Panic and error are the lowest levels and become warnings; the library's own warnings go to
    // debug, which this category leaves off by default.
    if (level <= FLUID_ERR)
        qCWarning(lcMidiSynth, "%s", message);
    else
        qCDebug(lcMidiSynth, "%s", message);
}

void routeSynthLog() {
    // The log functions are set for the whole process, so one pass serves all synthesisers, even
    // when two are constructed at once on different threads.
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, logFromSynth, nullptr);
    });
}

}  // namespace

void MidiSynth::SettingsDelete::operator()(fluid_settings_t* settings) const {
    delete_fluid_settings(settings);
}

void MidiSynth::SynthDelete::operator()(fluid_synth_t* synth) const {
    delete_fluid_synth(synth);
}

MidiSynth::LoadedSoundFont::~LoadedSoundFont() {
    if (synth_ && id_ >= 0)
        fluid_synth_sfunload(synth_, id_, 0);
}

// Swapping leaves the old pair in the temporary. On the constructor's assignment that is null and
// -1, so the temporary's destructor unloads nothing; a plain copy would unload the font just
// loaded.
MidiSynth::LoadedSoundFont& MidiSynth::LoadedSoundFont::operator=(
    LoadedSoundFont&& other) noexcept {
    std::swap(synth_, other.synth_);
    std::swap(id_, other.id_);
    return *this;
}

QString MidiSynth::findSoundFont() {
    for (const char* path :
         {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"}) {
        if (QFile::exists(QLatin1String(path)))
            return QLatin1String(path);
    }
    return {};
}

MidiSynth::MidiSynth(std::shared_ptr<const MidiFile> song, int sampleRate, const QString& soundFont)
    : song_(std::move(song)), sampleRate_(sampleRate) {
    // The member's own initialiser leaves zeros, and 0 is a real key, so silence has to be written
    // as -1.
    for (auto& channel : sounding_)
        channel.fill(-1);
    routeSynthLog();
    if (!song_) {
        error_ = QStringLiteral("There is no song to play.");
        return;
    }
    if (sampleRate_ < 8000 || sampleRate_ > 192000) {
        error_ = QStringLiteral("The sample rate %1 Hz cannot be synthesised.").arg(sampleRate_);
        return;
    }
    if (soundFont.isEmpty()) {
        error_ = QStringLiteral("No General MIDI SoundFont is installed.");
        return;
    }
    settings_.reset(new_fluid_settings());
    if (!settings_) {
        error_ = QStringLiteral("The synthesiser's settings cannot be made.");
        return;
    }
    // The settings are filled in before new_fluid_synth, which reads them while it builds the
    // synthesiser.
    fluid_settings_setnum(settings_.get(), "synth.sample-rate", sampleRate_);
    fluid_settings_setnum(settings_.get(), "synth.gain", kGain);
    // One caller at a time drives the synthesiser, and it renders on the caller's thread.
    fluid_settings_setint(settings_.get(), "synth.threadsafe-api", 0);
    fluid_settings_setint(settings_.get(), "synth.cpu-cores", 1);
    synth_.reset(new_fluid_synth(settings_.get()));
    if (!synth_) {
        error_ = QStringLiteral("The synthesiser cannot be made.");
        return;
    }
    // The final 1 makes the channels take their presets from the new font.
    const int id = fluid_synth_sfload(synth_.get(), QFile::encodeName(soundFont).constData(), 1);
    if (id == FLUID_FAILED) {
        error_ = QStringLiteral("The SoundFont %1 cannot be loaded.").arg(soundFont);
        return;
    }
    soundFont_ = LoadedSoundFont(synth_.get(), id);
    valid_ = true;
}

// Members go in reverse order of declaration: the SoundFont is unloaded while its synthesiser
// lives, and the synthesiser goes before the settings it was made from.
MidiSynth::~MidiSynth() = default;

// Whole seconds and the remainder are scaled apart, which keeps the products small for long songs.
// 1,500,000 microseconds at 44100 Hz give 44100 + 22050 = 66150 frames; a fraction of a frame is
// dropped.
qint64 MidiSynth::framesAt(qint64 microseconds, int sampleRate) {
    return microseconds / 1'000'000 * sampleRate +
           microseconds % 1'000'000 * sampleRate / 1'000'000;
}

qint64 MidiSynth::endFrames() const {
    if (!song_)
        return 0;
    return framesAt(song_->durationUs() + kReleaseMs * 1000, sampleRate_);
}

// Silences and resets the synthesiser, then replays the song's state from its beginning, so the
// cost grows with the distance from the start. A negative frame counts as 0. Without a valid
// synthesiser just the position moves, and song_, which may be null then, is not touched.
void MidiSynth::seek(qint64 frame) {
    frame = std::max<qint64>(frame, 0);
    position_ = frame;
    cursor_ = 0;
    for (auto& channel : sounding_)
        channel.fill(-1);
    if (!valid_)
        return;
    fluid_synth_all_sounds_off(synth_.get(), -1);
    fluid_synth_system_reset(synth_.get());
    // The programs, controllers, pressure and bend in force at the new place.
    const std::vector<MidiEvent>& events = song_->events();
    // Messages exactly at the new frame stay for the next render, so a note that starts there is
    // heard. Notes and key pressure before it are passed over, as nothing sounds after the reset.
    for (; cursor_ < events.size() && frameOf(events[cursor_]) < frame; ++cursor_) {
        const MidiEvent& event = events[cursor_];
        const int kind = event.kind();
        if (kind != 0x80 && kind != 0x90 && kind != 0xA0)
            play(event);
    }
}

// An odd last sample makes no frame and is left untouched: 1025 samples give 512 frames.
qint64 MidiSynth::render(std::span<float> interleaved) {
    return renderFrames(interleaved.data(), qint64(interleaved.size() / 2));
}

qint64 MidiSynth::render(std::span<std::int16_t> interleaved) {
    return renderFrames(interleaved.data(), qint64(interleaved.size() / 2));
}

template <typename Sample>
qint64 MidiSynth::renderFrames(Sample* interleaved, qint64 frames) {
    if (!valid_) {
        std::fill(interleaved, interleaved + 2 * frames, Sample(0));
        position_ += frames;
        return frames;
    }
    // Read once per call, so all notes started by one render share the same shift even if another
    // thread changes it meanwhile.
    appliedTranspose_ = transpose_.load();
    const std::vector<MidiEvent>& events = song_->events();
    qint64 done = 0;
    while (done < frames) {
        // Messages due by now go first, which leaves the next one strictly later than position_.
        // The stretch below is therefore at least one frame, and the loop always gets on.
        while (cursor_ < events.size() && frameOf(events[cursor_]) <= position_)
            play(events[cursor_++]);
        qint64 stretch = frames - done;
        if (cursor_ < events.size())
            stretch = std::min(stretch, frameOf(events[cursor_]) - position_);
        // Keeps the count within the int that the library takes; longer stretches go round the
        // loop again.
        stretch = std::min<qint64>(stretch, 1 << 16);
        writeFrames(interleaved + 2 * done, int(stretch));
        done += stretch;
        position_ += stretch;
    }
    return frames;
}

void MidiSynth::writeFrames(float* interleaved, int frames) {
    // Both channels share one buffer: left starts at sample 0, right at 1, each in steps of 2.
    fluid_synth_write_float(synth_.get(), frames, interleaved, 0, 2, interleaved, 1, 2);
}

void MidiSynth::writeFrames(std::int16_t* interleaved, int frames) {
    fluid_synth_write_s16(synth_.get(), frames, interleaved, 0, 2, interleaved, 1, 2);
}

void MidiSynth::play(const MidiEvent& event) {
    fluid_synth_t* synth = synth_.get();
    const int channel = event.channel();
    switch (event.kind()) {
        case 0x80:
        case 0x90:
        case 0xA0:
            playNote(event);
            break;
        case 0xB0:
            fluid_synth_cc(synth, channel, event.data1, event.data2);
            break;
        case 0xC0:
            fluid_synth_program_change(synth, channel, event.data1);
            break;
        case 0xD0:
            fluid_synth_channel_pressure(synth, channel, event.data1);
            break;
        case 0xE0:
            // The low seven bits come first. Data bytes 0 and 64 give 64 << 7 = 8192, the centre
            // of the 14-bit range.
            fluid_synth_pitch_bend(synth, channel, event.data1 | (event.data2 << 7));
            break;
        default:
            break;
    }
}

void MidiSynth::playNote(const MidiEvent& event) {
    fluid_synth_t* synth = synth_.get();
    const int channel = event.channel();
    // Indexed by the written key, not the shifted one, and a row holds 128 keys, so data1 must be
    // at most 127.
    std::int8_t& sounding = sounding_[channel][event.data1];
    if (event.isNoteOff()) {
        // Releases the key that was started, whatever the transposition is now: written key 60
        // begun at +2 sounds as 62, and its note off goes to 62 even after the shift returns to 0.
        if (sounding >= 0)
            fluid_synth_noteoff(synth, channel, sounding);
        sounding = -1;
        return;
    }
    const int shift = channel == kDrumChannel ? 0 : appliedTranspose_;
    const int key = event.data1 + shift;
    if (event.kind() == 0xA0) {
        if (sounding >= 0)
            fluid_synth_key_pressure(synth, channel, sounding, event.data2);
        return;
    }
    // A note started again while it sounds at another key (the transposition changed between
    // the two) lets the old one go first.
    if (sounding >= 0 && sounding != key)
        fluid_synth_noteoff(synth, channel, sounding);
    // A note shifted off the keyboard, such as 126 + 3 = 129, is dropped and marked silent, so its
    // note off later does nothing.
    if (key < 0 || key > 127) {
        sounding = -1;
        return;
    }
    sounding = std::int8_t(key);
    fluid_synth_noteon(synth, channel, key, event.data2);
}

}  // namespace reelvista::karaoke
