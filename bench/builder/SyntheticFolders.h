#pragma once

// The folder layout of the build benchmarks: N movies as 50 genres x N/500 artists x 10 movies,
// every tenth artist with its movies one folder deeper, plus per genre three movies directly in
// the genre folder and one DVD folder. The files are empty.
#include <algorithm>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace reelvista::bench {

inline constexpr int kGenres = 50;
inline constexpr int kMoviesPerArtist = 10;
inline constexpr int kMoviesInGenreFolder = 3;

inline void touchFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0)
        ::close(fd);
}

// Writes the library and returns the number of movies the build must find.
inline int generateLibrary(const std::filesystem::path& root, int movies) {
    const int artistsPerGenre = std::max(1, movies / (kGenres * kMoviesPerArtist));
    int expected = 0;
    for (int g = 0; g < kGenres; ++g) {
        const std::filesystem::path genre = root / ("Genre " + std::to_string(g));
        std::filesystem::create_directories(genre);
        for (int m = 0; m < kMoviesInGenreFolder; ++m)
            touchFile(genre / ("Loose movie " + std::to_string(m) + ".mkv"));
        expected += kMoviesInGenreFolder;
        for (int a = 0; a < artistsPerGenre; ++a) {
            const std::filesystem::path artist =
                genre / ("Artist " + std::to_string(g) + "-" + std::to_string(a));
            const std::filesystem::path folder = a % 10 == 9 ? artist / "Season 1" : artist;
            std::filesystem::create_directories(folder);
            for (int m = 0; m < kMoviesPerArtist; ++m)
                touchFile(folder / ("Movie " + std::to_string(m) + ".mkv"));
            expected += kMoviesPerArtist;
        }
        const std::filesystem::path dvd =
            genre / ("Artist " + std::to_string(g) + "-0") / "VIDEO_TS";
        std::filesystem::create_directories(dvd);
        for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_1.VOB"})
            touchFile(dvd / name);
        touchFile(dvd / ("_Disc " + std::to_string(g) + ".DVD"));
        expected += 1;
    }
    return expected;
}

}  // namespace reelvista::bench
