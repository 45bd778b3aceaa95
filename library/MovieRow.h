#pragma once

#include <QString>

#include <optional>

namespace reelvista::library {

// One row of the Movie table.
struct MovieRow {
    QString filePath;
    QString songName;
    // 0 for a movie that lies directly in a genre folder.
    int swanId = 0;
    // Only for a movie that lies directly in a genre folder; left null otherwise.
    std::optional<int> yyId;
    int serial = 0;

    friend bool operator==(const MovieRow&, const MovieRow&) = default;
};

}  // namespace reelvista::library
