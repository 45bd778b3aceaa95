// The real program with a window that reports its play list on standard output, so that
// tests can start it twice and see what the first instance received.
#include <QTimer>

#include <cstdio>

#include "app/Entry.h"
#include "app/LibraryPane.h"
#include "app/TForm_Main.h"

int main(int argc, char** argv) {
    return reelvista::runApplication(argc, argv, [](TForm_Main& window) {
        auto* poll = new QTimer(&window);
        auto lastRows = std::make_shared<int>(-1);
        QObject::connect(poll, &QTimer::timeout, &window, [&window, lastRows] {
            auto* pane = window.findChild<reelvista::app::LibraryPane*>();
            // The library's load runs on its worker after the show; the first report waits for
            // its end, so that what the program holds open at that moment is what it keeps.
            if (pane->libraryBusy())
                return;
            const auto& list = pane->playList();
            if (list.filledRows() == *lastRows)
                return;
            *lastRows = list.filledRows();
            QStringList paths;
            for (int row = 1; row <= list.filledRows(); ++row)
                paths << list.hidden().cell(reelvista::library::PlayList::PathColumn, row);
            std::printf("ROWS %d:%s\n", list.filledRows(), qPrintable(paths.join(u'|')));
            std::fflush(stdout);
        });
        poll->start(20);
    });
}
