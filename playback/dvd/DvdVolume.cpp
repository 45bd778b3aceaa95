/*
 * Opens a DVD folder with libdvdread and turns its IFO data into two tables, both numbered from 1:
 * the title set of each title, and the streams of each title set. Without a readable video manager
 * and its title table there is no volume. A title set that cannot be read is skipped, and the
 * others still count.
 */
#include "playback/dvd/DvdVolume.h"

#include <QFile>
#include <QFileInfo>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include <memory>

#include "playback/dvd/StreamCaptions.h"

namespace reelvista::playback::dvd {

namespace {

struct DvdCloser {
    void operator()(dvd_reader_t* dvd) const { DVDClose(dvd); }
};
struct IfoCloser {
    void operator()(ifo_handle_t* ifo) const { ifoClose(ifo); }
};
using DvdPtr = std::unique_ptr<dvd_reader_t, DvdCloser>;
using IfoPtr = std::unique_ptr<ifo_handle_t, IfoCloser>;

// The sizes of libdvdread's attribute arrays, which bound the counts read from the disc.
constexpr int kMaxAudio = 8;
constexpr int kMaxSubtitles = 32;

// Two letters packed in one number: 0x656e gives "en". Anything but two lowercase letters, such as
// 0, gives an empty string.
QString languageCode(uint16_t code) {
    const char first = char(code >> 8);
    const char second = char(code & 0xff);
    if (first < 'a' || first > 'z' || second < 'a' || second > 'z')
        return {};
    return QString(QLatin1Char(first)) + QLatin1Char(second);
}

}  // namespace

std::optional<DvdVolume> DvdVolume::read(const QString& folder) {
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    DvdPtr dvd(DVDOpen(QFile::encodeName(folder).constData()));
    if (!dvd)
        return std::nullopt;
    // Number 0 is the video manager; the title sets follow from 1. The handle is declared after
    // the reader so that it closes first.
    IfoPtr manager(ifoOpen(dvd.get(), 0));
    if (!manager || !manager->tt_srpt)
        return std::nullopt;

    DvdVolume volume;
    const tt_srpt_t* titles = manager->tt_srpt;
    for (int i = 0; i < titles->nr_of_srpts; ++i)
        volume.titleSets_.insert(i + 1, titles->title[i].title_set_nr);

    const int setCount = manager->vmgi_mat ? manager->vmgi_mat->vmg_nr_of_title_sets : 0;
    for (int set = 1; set <= setCount; ++set) {
        IfoPtr ifo(ifoOpen(dvd.get(), set));
        if (!ifo || !ifo->vtsi_mat)
            continue;
        const vtsi_mat_t* mat = ifo->vtsi_mat;
        TitleSet streams;
        for (int i = 0; i < qMin<int>(mat->nr_of_vts_audio_streams, kMaxAudio); ++i) {
            const audio_attr_t& attr = mat->vts_audio_attr[i];
            DvdStreamInfo info;
            info.language = languageCode(attr.lang_code);
            info.formatCode = audioFormatCode(attr.audio_format);
            info.sampleRate = attr.sample_frequency == 1 ? 96000 : 48000;
            // The disc stores the count less one: 5 means six channels.
            info.channels = attr.channels + 1;
            streams.audio << info;
        }
        for (int i = 0; i < qMin<int>(mat->nr_of_vts_subp_streams, kMaxSubtitles); ++i) {
            DvdStreamInfo info;
            info.language = languageCode(mat->vts_subp_attr[i].lang_code);
            streams.subtitles << info;
        }
        volume.sets_.insert(set, streams);
    }
    return volume;
}

// A path that does not exist also gives its parent folder.
QString dvdFolderOf(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

}  // namespace reelvista::playback::dvd
