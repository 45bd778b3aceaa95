#include "playback/mediainfo/MediaInfoFile.h"

#include <MediaInfoDLL/MediaInfoDLL_Static.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <string>
#include <vector>

namespace reelvista::mediainfo {

namespace {

// Pieces fed to the library (64 KiB parses as fast as the library reading the file itself;
// smaller and larger pieces are slower), and how far it may make us go through a file.
constexpr qint64 kPieceBytes = 64 * 1024;
constexpr qint64 kReadsOfTheFile = 4;
constexpr int kMaxSeeks = 512;
// Open_Buffer_Continue's "finalized" bit: it needs nothing more.
constexpr std::size_t kFinalized = 0x08;
constexpr MediaInfo_int64u kNoSeek = static_cast<MediaInfo_int64u>(-1);

void setGlobalOptions() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Without it the library answers "Codec/String" and the other older names with
        // an empty text.
        MediaInfo_Option(nullptr, L"Legacy", L"1");
    });
    // The normal report, not the complete one.
    MediaInfo_Option(nullptr, L"Complete", L"");
}

QString text(const wchar_t* value) {
    return value ? QString::fromWCharArray(value) : QString();
}

}  // namespace

void MediaInfoFile::Release::operator()(void* handle) const {
    MediaInfo_Close(handle);
    MediaInfo_Delete(handle);
}

MediaInfoFile::MediaInfoFile() : handle_(MediaInfo_New()) {}

MediaInfoFile::~MediaInfoFile() = default;

bool MediaInfoFile::open(const QString& path) {
    if (!handle_ || path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return false;
    return examine(file, path);
}

bool MediaInfoFile::openBytes(const QByteArray& bytes, const QString& name) {
    if (!handle_)
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    return examine(buffer, name);
}

bool MediaInfoFile::examine(QIODevice& file, const QString& path) {
    setGlobalOptions();
    void* handle = handle_.get();
    // The report names the file, and some formats are told by its extension.
    const std::wstring name = path.toStdWString();
    MediaInfo_Option(handle, L"File_FileName", name.c_str());

    // The library is fed the pieces it asks for, not left to read the file itself: on a
    // damaged file its own reading can seek in circles for ever. What it found when the
    // seeks or the bytes run out is the answer.
    const auto size = static_cast<MediaInfo_int64u>(file.size());
    const qint64 byteBudget = kReadsOfTheFile * file.size() + kPieceBytes;
    std::vector<MediaInfo_int8u> piece(kPieceBytes);
    qint64 bytesRead = 0;
    int seeks = 0;
    MediaInfo_Open_Buffer_Init(handle, size, 0);
    while (bytesRead < byteBudget) {
        const qint64 count = file.read(reinterpret_cast<char*>(piece.data()), kPieceBytes);
        if (count <= 0)
            break;
        bytesRead += count;
        const std::size_t status =
            MediaInfo_Open_Buffer_Continue(handle, piece.data(), static_cast<std::size_t>(count));
        if (status & kFinalized)
            break;
        const MediaInfo_int64u target = MediaInfo_Open_Buffer_Continue_GoTo_Get(handle);
        if (target == kNoSeek)
            continue;
        if (++seeks > kMaxSeeks || target > size || !file.seek(static_cast<qint64>(target)))
            break;
        MediaInfo_Open_Buffer_Init(handle, size, target);
    }
    MediaInfo_Open_Buffer_Finalize(handle);
    return true;
}

QString MediaInfoFile::get(StreamKind kind, int streamNumber, const QString& parameter) const {
    if (!handle_ || streamNumber < 0)
        return {};
    const std::wstring name = parameter.toStdWString();
    return text(MediaInfo_Get(handle_.get(), static_cast<MediaInfo_stream_C>(kind),
                              static_cast<size_t>(streamNumber), name.c_str(), MediaInfo_Info_Text,
                              MediaInfo_Info_Name));
}

QString MediaInfoFile::report() const {
    return handle_ ? text(MediaInfo_Inform(handle_.get(), 0)) : QString();
}

int countFromText(const QString& text) {
    bool ok = false;
    const int count = text.trimmed().toInt(&ok, 10);
    return ok && count > 0 ? count : 0;
}

}  // namespace reelvista::mediainfo
