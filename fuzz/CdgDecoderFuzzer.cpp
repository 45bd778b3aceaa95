// The CD+G decoder on any bytes: every picture is the whole screen, the offsets stay within a
// tile, and a picture reached by going back (a seek) is the one a straight play gives.
#include <QImage>

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "playback/karaoke/CdgDecoder.h"

using reelvista::karaoke::CdgDecoder;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A thousand packets reach every instruction; longer inputs only slow the run.
    constexpr std::size_t kMaxBytes = 24 * 1000;
    const QByteArray bytes(reinterpret_cast<const char*>(data),
                           qsizetype(std::min(size, kMaxBytes)));
    CdgDecoder seeking(bytes);
    const qint64 count = seeking.packetCount();
    FUZZ_CHECK(count == bytes.size() / 24, "%lld packets in %lld bytes", count,
               qint64(bytes.size()));

    seeking.advanceTo(count + 10);
    FUZZ_CHECK(seeking.position() == count, "decoded %lld of %lld", seeking.position(), count);
    const QImage last = seeking.takePicture();
    FUZZ_CHECK(last.size() == QSize(CdgDecoder::kWidth, CdgDecoder::kHeight), "picture %dx%d",
               last.width(), last.height());
    FUZZ_CHECK(seeking.horizontalOffset() >= 0 && seeking.horizontalOffset() <= 5 &&
                   seeking.verticalOffset() >= 0 && seeking.verticalOffset() <= 11,
               "offsets %d, %d", seeking.horizontalOffset(), seeking.verticalOffset());
    FUZZ_CHECK(!seeking.pictureChanged(), "changed without a packet");

    const qint64 target = count / 2;
    seeking.advanceTo(target);
    CdgDecoder straight(bytes);
    straight.advanceTo(target);
    FUZZ_CHECK(seeking.takePicture() == straight.takePicture(), "seek to %lld differs", target);
    return 0;
}
