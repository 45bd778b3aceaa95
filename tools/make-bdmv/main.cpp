// Writes the playlist and clip information files of a minimal Blu-ray movie folder around the
// transport streams already in it:
//   make_bdmv DISC   (DISC/BDMV/STREAM/00000.m2ts, 00001.m2ts, ... in 192-byte packets)
// gives DISC/BDMV/CLIPINF/0000N.clpi for each clip and DISC/BDMV/PLAYLIST/00000.mpls, which
// plays the clips in name order. Upper-case stream names give upper-case file names, as on a
// pressed disc.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/make-bdmv/BdmvWriter.h"
#include "tools/make-bdmv/TsScan.h"

namespace fs = std::filesystem;
using namespace reelvista::tools;

namespace {

bool isClipName(const fs::path& path) {
    const std::string stem = path.stem().string();
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    return extension == ".m2ts" && stem.size() == 5 &&
           std::all_of(stem.begin(), stem.end(), ::isdigit);
}

bool write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_bdmv DISC_FOLDER\n");
        return 2;
    }
    const fs::path bdmv = fs::path(argv[1]) / "BDMV";
    std::vector<fs::path> streams;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(bdmv / "STREAM", error))
        if (isClipName(entry.path()))
            streams.push_back(entry.path());
    if (streams.empty()) {
        std::fprintf(stderr, "make_bdmv: no clips in %s\n", (bdmv / "STREAM").c_str());
        return 1;
    }
    std::sort(streams.begin(), streams.end());
    const bool upper = streams.front().extension() == ".M2TS";

    std::vector<TsClip> clips(streams.size());
    std::vector<PlayItem> items;
    for (size_t i = 0; i < streams.size(); ++i) {
        std::string reason;
        if (!scanM2ts(streams[i].string(), clips[i], reason)) {
            std::fprintf(stderr, "make_bdmv: %s\n", reason.c_str());
            return 1;
        }
        const std::string name = streams[i].stem().string();
        if (!write(bdmv / "CLIPINF" / (name + (upper ? ".CLPI" : ".clpi")), clipInfoFile(clips[i])))
            return 1;
        items.push_back({name, &clips[i]});
    }
    if (!write(bdmv / "PLAYLIST" / (upper ? "00000.MPLS" : "00000.mpls"), playlistFile(items)))
        return 1;
    return 0;
}
