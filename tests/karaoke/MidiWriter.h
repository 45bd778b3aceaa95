/*
 * Builds Standard MIDI File bytes in memory, so that a test can spell out a song or break it on
 * purpose. Calls chain on one track: at() sets the absolute tick, and the event calls after it
 * append the distance from the previous event and then their own bytes to one shared body. Ticks
 * must therefore not go down from one event to the next. chunk() or chunkWithoutEnd() wraps the
 * finished body, and midiFile() puts the header in front of such chunks.
 */
#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

namespace reelvista::test {

// Writes one track of a Standard MIDI File for the tests: events at absolute ticks, in order.
class MidiTrack {
  public:
    // Leaves the status byte out when it repeats (running status).
    MidiTrack& withRunningStatus(bool on) {
        runningStatus_ = on;
        return *this;
    }
    MidiTrack& at(quint32 tick) {
        tick_ = tick;
        return *this;
    }
    MidiTrack& noteOn(int channel, int key, int velocity = 100) {
        return channelMessage(0x90 | channel, {key, velocity});
    }
    MidiTrack& noteOff(int channel, int key) { return channelMessage(0x80 | channel, {key, 64}); }
    MidiTrack& program(int channel, int program) {
        return channelMessage(0xC0 | channel, {program});
    }
    MidiTrack& controller(int channel, int number, int value) {
        return channelMessage(0xB0 | channel, {number, value});
    }
    // Takes a 14-bit value, 0 to 16383, and sends the low seven bits first: the centre 8192 goes
    // out as 00 40.
    MidiTrack& pitchBend(int channel, int value) {
        return channelMessage(0xE0 | channel, {value & 0x7F, value >> 7});
    }
    MidiTrack& tempo(quint32 microsecondsPerQuarter) {
        QByteArray data;
        for (int shift : {16, 8, 0})
            data += char(microsecondsPerQuarter >> shift);
        return meta(0x51, data);
    }
    // Divides in whole numbers: 120 beats give 500000 microseconds, written as 07 A1 20. Below 4
    // beats the result no longer fits tempo()'s three bytes, and 0 would divide by zero.
    MidiTrack& bpm(int beatsPerMinute) { return tempo(quint32(60'000'000 / beatsPerMinute)); }
    MidiTrack& text(const QByteArray& text) { return meta(0x01, text); }
    MidiTrack& lyric(const QByteArray& text) { return meta(0x05, text); }
    MidiTrack& name(const QByteArray& text) { return meta(0x03, text); }
    MidiTrack& meta(int type, const QByteArray& data) {
        delta();
        body_ += char(0xFF);
        body_ += char(type);
        body_ += variableLength(quint32(data.size()));
        body_ += data;
        return *this;
    }
    MidiTrack& sysex(const QByteArray& data) {
        delta();
        body_ += char(0xF0);
        body_ += variableLength(quint32(data.size()));
        body_ += data;
        return *this;
    }
    // Bytes as they are, after the delta time of the current tick.
    MidiTrack& raw(const QByteArray& bytes) {
        delta();
        body_ += bytes;
        return *this;
    }

    // The chunk, with its end-of-track event; `declaredLength` overrides the length written.
    QByteArray chunk(qint64 declaredLength = -1) const {
        QByteArray body = body_;
        // The end event gets a delta of 0 and so falls on the tick of the last event, even if at()
        // was called after it.
        body += variableLength(0);
        // The length is passed because the literal holds a zero byte, at which a plain C string
        // would end.
        body += QByteArray("\xFF\x2F\x00", 3);
        return chunkOf("MTrk", body, declaredLength);
    }
    QByteArray chunkWithoutEnd(qint64 declaredLength = -1) const {
        return chunkOf("MTrk", body_, declaredLength);
    }

    // Seven bits to a byte, high part first, with the top bit set on each byte but the last: 480
    // becomes 83 60, and 0 still gives one byte.
    static QByteArray variableLength(quint32 value) {
        QByteArray bytes(1, char(value & 0x7F));
        while (value >>= 7)
            bytes.prepend(char((value & 0x7F) | 0x80));
        return bytes;
    }
    // A negative declaredLength means the real size; another value changes the length field but
    // not the body. The id must have four characters.
    static QByteArray chunkOf(const char* id, const QByteArray& body, qint64 declaredLength = -1) {
        const quint32 length = declaredLength < 0 ? quint32(body.size()) : quint32(declaredLength);
        QByteArray chunk(id, 4);
        for (int shift : {24, 16, 8, 0})
            chunk += char(length >> shift);
        return chunk + body;
    }

  private:
    // Must run once before each event's bytes. The subtraction is unsigned, so a tick below the
    // last one would wrap to a huge distance.
    void delta() {
        body_ += variableLength(tick_ - lastTick_);
        lastTick_ = tick_;
    }
    // The status holds the channel too, so a change of channel writes it again. With running
    // status on, two equal notes on channel 0 give 90 3C 64 and then, after the delta, just 3C 64.
    MidiTrack& channelMessage(int status, std::initializer_list<int> data) {
        delta();
        if (!runningStatus_ || status != lastStatus_)
            body_ += char(status);
        lastStatus_ = status;
        for (int byte : data)
            body_ += char(byte);
        return *this;
    }

    QByteArray body_;
    quint32 tick_ = 0;
    quint32 lastTick_ = 0;
    // No real status is -1, so the first channel message carries its status byte in either mode.
    int lastStatus_ = -1;
    bool runningStatus_ = false;
};

// A whole file: the header chunk and the tracks' chunks.
inline QByteArray midiFile(int format, int division, const QList<QByteArray>& trackChunks) {
    QByteArray header;
    // Three 16-bit fields, high byte first, make the six-byte header: a division of 480 is written
    // as 01 E0.
    for (int value : {format, int(trackChunks.size()), division}) {
        header += char(value >> 8);
        header += char(value);
    }
    QByteArray file = MidiTrack::chunkOf("MThd", header);
    for (const QByteArray& chunk : trackChunks)
        file += chunk;
    return file;
}

}  // namespace reelvista::test
