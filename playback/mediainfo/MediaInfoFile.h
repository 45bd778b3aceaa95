#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

#include <memory>

namespace reelvista::mediainfo {

// The stream kinds of the MediaInfo library that the program reads.
enum class StreamKind { General = 0, Video = 1, Audio = 2 };

// One MediaInfo library handle, opened on one file. The handle is closed and freed with the
// object. Values are read as text by parameter name.
class MediaInfoFile {
  public:
    MediaInfoFile();
    ~MediaInfoFile();
    MediaInfoFile(const MediaInfoFile&) = delete;
    MediaInfoFile& operator=(const MediaInfoFile&) = delete;

    // Examines the file, reading it here and handing the library the pieces it asks for, up
    // to a bound of seeks and bytes: a damaged file gives what was found by then. False when
    // the file cannot be read (missing, a folder, a pipe); every value then reads as an empty
    // text.
    bool open(const QString& path);
    // Examines a file held in memory; its name tells the library what it may be.
    bool openBytes(const QByteArray& bytes, const QString& name);

    // The value's text; empty when the stream or the parameter does not exist.
    QString get(StreamKind kind, int streamNumber, const QString& parameter) const;

    // The library's text report of the whole file.
    QString report() const;

  private:
    bool examine(QIODevice& device, const QString& name);

    struct Release {
        void operator()(void* handle) const;
    };
    std::unique_ptr<void, Release> handle_;
};

// A count that the library gives as text: anything that is not a decimal number counts 0.
int countFromText(const QString& text);

}  // namespace reelvista::mediainfo
