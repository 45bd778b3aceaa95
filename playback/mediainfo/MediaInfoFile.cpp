#include "playback/mediainfo/MediaInfoFile.h"

#include <MediaInfoDLL/MediaInfoDLL_Static.h>

#include <locale.h>
#include <mutex>
#include <string>

namespace reelvista::mediainfo {

namespace {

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

// The library turns a file name into bytes with the thread's character locale, while Qt
// names files in UTF-8 whatever the locale: switch this thread to UTF-8 while it opens.
class Utf8FileNames {
  public:
    Utf8FileNames() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) {
        if (utf8_)
            previous_ = uselocale(utf8_);
    }
    ~Utf8FileNames() {
        if (utf8_) {
            uselocale(previous_);
            freelocale(utf8_);
        }
    }
    Utf8FileNames(const Utf8FileNames&) = delete;
    Utf8FileNames& operator=(const Utf8FileNames&) = delete;

  private:
    locale_t utf8_;
    locale_t previous_ = LC_GLOBAL_LOCALE;
};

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
    setGlobalOptions();
    const std::wstring name = path.toStdWString();
    Utf8FileNames utf8;
    return MediaInfo_Open(handle_.get(), name.c_str()) != 0;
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
