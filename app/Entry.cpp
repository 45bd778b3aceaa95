#include "app/Entry.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>

#include <gst/gst.h>

#include <clocale>
#include <cstdio>
#include <optional>

#include "app/InterfaceLanguage.h"
#include "app/TForm_Main.h"
#include "library/TDM.h"
#include "platform/InstanceChannel.h"
#include "platform/TerminationSignals.h"
#include "playback/balancer/BalancerRegistration.h"

namespace reelvista {

namespace {

const QString kInstanceName = QStringLiteral("Reelvista");

}  // namespace

int runApplication(int argc, char** argv, const std::function<void(TForm_Main&)>& onMainWindow) {
    // Libraries that take file names as 8-bit text need a UTF-8 locale for names outside ASCII.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "");

    QApplication app(argc, argv);
    QApplication::setApplicationName(kInstanceName);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));

    platform::InstanceChannel channel(kInstanceName);
    if (!channel.becomeFirstInstance()) {
        const QStringList arguments = QCoreApplication::arguments();
        std::optional<QString> fileName;
        // The first instance runs in another folder: a relative name is made whole here.
        if (arguments.size() > 1) {
            const QString name = arguments.at(1);
            fileName = name.trimmed().isEmpty() ? name : QFileInfo(name).absoluteFilePath();
        }
        if (!channel.handOver(fileName)) {
            std::fprintf(stderr, "Reelvista: %s\n", qUtf8Printable(channel.handOverError()));
            return 1;
        }
        return 0;
    }

    app::installChineseTranslations(app);
    gst_init(&argc, &argv);
    registerBalancerElement();
    TDM dm;
    TForm_Main window(dm, &channel);
    // Logging out ends the program through the window's own close, so the instance lock and
    // the channel are released as after any close.
    platform::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &platform::TerminationSignals::terminationRequested,
                     &window, [&window] {
                         window.closeWithoutRefusal();
                         QCoreApplication::quit();
                     });
    if (onMainWindow)
        onMainWindow(window);
    window.show();
    return app.exec();
}

}  // namespace reelvista
