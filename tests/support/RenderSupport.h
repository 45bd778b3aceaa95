#pragma once

#include <QSignalSpy>

#include "playback/MediaGraph.h"
#include "tests/support/TestSupport.h"

namespace reelvista::test {

// Renders a file and waits for the outcome; false when it failed or never came.
inline bool renderAndWait(playback::MediaGraph& graph, const QString& path) {
    QSignalSpy finished(&graph, &playback::MediaGraph::renderFinished);
    graph.renderFile(path);
    if (!waitUntil([&] { return finished.count() > 0; }, std::chrono::seconds(10)))
        return false;
    return finished.first().at(0).toBool();
}

}  // namespace reelvista::test
