// The request page behind a real main window (offscreen) on the 101,000-movie library of the
// tree-load benchmark, through Qt's own HTTP and WebSocket clients on 127.0.0.1, each figure
// beside a reference measured in the same run.
//
//   bench_phone [--genres G] [--artists A] [--movies M] [--rounds R] [--idle-seconds S]
//
// Printed:
// - "点歌" on a phone to the row in the window's play list (goal: at most 100 ms), beside a
//   request for one of the page's files over the same connection (the reference);
// - a search typed on a phone, one character more each time, to its answer at the phone, for
//   queries of 1 to 8 characters (goal: p95 at most 50 ms), beside a plain case-insensitive
//   substring scan of all titles for the same text;
// - a change made in the window (the volume bar moved) to the state pushed to the phone (goal:
//   within 300 ms), beside the same page-file request;
// - the CPU the program takes with 30 phones connected and idle, against the same time with
//   none (goal: under 2 % of one core more).
#include <gst/gst.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/resource.h>

#include "app/LibraryPane.h"
#include "app/PhoneArea.h"
#include "app/TForm_Main.h"
#include "bench/BenchSupport.h"
#include "bench/library/SyntheticLibrary.h"
#include "library/PlayList.h"
#include "library/TDM.h"
#include "phone/PhoneServer.h"
#include "platform/IniFile.h"

namespace {

using reelvista::bench::cpuSeconds;
using reelvista::bench::option;
using reelvista::bench::percentile;

// The process's CPU over a stretch of time in which the event loop only waits.
double cpuShare(int seconds) {
    const double before = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    // The loop sleeps until an event comes, as the program's own does.
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return (cpuSeconds() - before) / (double(clock.elapsed()) / 1000.0);
}

const QByteArray kPhone = "benchbenchbenchbenchbenchbench01";

struct Phone {
    std::unique_ptr<QWebSocket> socket = std::make_unique<QWebSocket>();
    QByteArray last;
    qint64 answered = -1;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    gst_init(&argc, &argv);
    QApplication app(argc, argv);
    reelvista::bench::SyntheticLibrary library;
    library.genres = option(argc, argv, "--genres", 50);
    library.artists = option(argc, argv, "--artists", 200);
    library.movies = option(argc, argv, "--movies", 10);
    library.chineseSongs = 50;
    const int rounds = std::max(1, option(argc, argv, "--rounds", 30));
    const int idleSeconds = std::max(1, option(argc, argv, "--idle-seconds", 10));

    QTemporaryDir folder;
    QTemporaryDir settings;
    TDM dm;
    dm.setConnectionText(folder.path() + "/");
    dm.A22D1O1Cao1n1.open();
    reelvista::bench::fillSyntheticLibrary(dm.A22D1O1Cao1n1.database(), library);
    dm.A22D1O1Cao1n1.close();
    std::printf("library: %d movies, half of the titles Chinese\n", library.total());
    reelvista::platform::IniFile ini;
    ini.setValue("Phone", "Port", "0");
    ini.setValue("Phone", "Address", "127.0.0.1");
    ini.save(settings.filePath("Reelvista.ini"));

    TForm_Main window(dm);
    window.setLibraryFolder(folder.path() + "/");
    window.setCommandLine({QStringLiteral("reelvista")});
    auto* area = window.findChild<reelvista::app::PhoneArea*>();
    area->setSettingsFolder(settings.path() + "/");
    window.show();
    auto* pane = window.findChild<reelvista::app::LibraryPane*>();
    reelvista::bench::waitFor([&] { return !pane->libraryBusy() && !pane->moviePaths().isEmpty(); },
                              120000);
    window.findChild<QAction*>(QStringLiteral("MMPhoneRequests"))->trigger();
    reelvista::phone::PhoneServer* server = area->server();
    if (!server) {
        std::printf("error: the page did not come on\n");
        return 1;
    }
    const quint16 port = server->port();
    const QByteArray key = server->key();

    // ---- a phone: greeted, then searching
    Phone phone;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(phone.socket.get(), &QWebSocket::textMessageReceived,
                     [&](const QString& message) {
                         phone.last = message.toUtf8();
                         phone.answered = clock.nsecsElapsed();
                     });
    phone.socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
    reelvista::bench::waitFor(
        [&] { return phone.socket->state() == QAbstractSocket::ConnectedState; }, 10000);
    phone.socket->sendTextMessage(
        QString::fromUtf8(R"({"t":"hello","key":")" + key + R"(","phone":")" + kPhone + "\"}"));
    reelvista::bench::waitFor([&] { return phone.last.contains("\"state\""); }, 10000);
    // Ready once the index answers.
    auto ask = [&](const QString& text, int sequence) {
        phone.answered = -1;
        phone.socket->sendTextMessage(QString::fromUtf8(
            QJsonDocument(QJsonObject{{"t", "search"}, {"q", text}, {"n", sequence}})
                .toJson(QJsonDocument::Compact)));
        reelvista::bench::waitFor(
            [&] {
                return phone.answered >= 0 &&
                       QJsonDocument::fromJson(phone.last).object().value("n").toInt() == sequence;
            },
            10000);
        return QJsonDocument::fromJson(phone.last).object();
    };
    int sequence = 0;
    if (!reelvista::bench::waitFor(
            [&] { return ask(QStringLiteral("x"), ++sequence).value("ready").toBool(); }, 120000)) {
        std::printf("error: the phone's search never became ready\n");
        return 1;
    }

    // ---- 30 idle phones, before anything plays
    const double alone = cpuShare(idleSeconds);
    std::vector<std::unique_ptr<QWebSocket>> idle;
    for (int n = 0; n < 30; ++n) {
        auto socket = std::make_unique<QWebSocket>();
        socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
        idle.push_back(std::move(socket));
    }
    reelvista::bench::waitFor(
        [&] {
            return std::all_of(idle.begin(), idle.end(), [](const auto& s) {
                return s->state() == QAbstractSocket::ConnectedState;
            });
        },
        10000);
    for (int n = 0; n < 30; ++n)
        idle[std::size_t(n)]->sendTextMessage(
            QString::fromUtf8(R"({"t":"hello","key":")" + key + R"(","phone":")" +
                              QByteArray::number(n).rightJustified(32, 'i') + "\"}"));
    reelvista::bench::waitFor([&] { return server->openSockets() == 31; }, 10000);
    const double withPhones = cpuShare(idleSeconds);
    std::printf(
        "\nCPU over %d s: %.2f %% of one core with 30 idle phones (%d sockets), %.2f %% "
        "with none (reference): %.2f %% more  goal < 2 %%\n",
        idleSeconds, withPhones * 100, server->openSockets(), alone * 100,
        (withPhones - alone) * 100);

    const QStringList words{QStringLiteral("yueliang"),         QStringLiteral("liudehua"),
                            QStringLiteral("ldhzxydl"),         QStringLiteral("lovenigh"),
                            QStringLiteral("月亮代表我的心甜"), QStringLiteral("劉德華張學友愛你")};
    std::printf(
        "\nsearch on a phone, keystroke to answer at the phone (ms), %d words typed "
        "%d times each\n",
        int(words.size()), std::max(1, rounds / 10));
    std::printf("%6s %10s %10s %14s\n", "chars", "median", "p95", "scan p95 (ref)");
    const QStringList& titles = pane->movieTitles();
    for (int length = 1; length <= 8; ++length) {
        std::vector<double> answers;
        std::vector<double> scans;
        for (int round = 0; round < std::max(1, rounds / 10); ++round)
            for (const QString& word : words) {
                const QString text = word.left(length);
                const qint64 sent = clock.nsecsElapsed();
                ask(text, ++sequence);
                answers.push_back((phone.answered - sent) / 1e6);
                QElapsedTimer scan;
                scan.start();
                int found = 0;
                for (const QString& title : titles)
                    found += title.contains(text, Qt::CaseInsensitive);
                scans.push_back(scan.nsecsElapsed() / 1e6 + found * 0.0);
            }
        std::printf("%6d %10.1f %10.1f %14.1f\n", length, percentile(answers, 0.5),
                    percentile(answers, 0.95), percentile(scans, 0.95));
    }
    std::printf("goal: p95 <= 50 ms\n");

    // ---- "点歌" to the row in the play list, against a file of the page
    const QString song = ask(QStringLiteral("ldh"), ++sequence)
                             .value("songs")
                             .toArray()
                             .at(0)
                             .toObject()
                             .value("id")
                             .toString();
    QNetworkAccessManager http;
    auto request = [&](const QString& path) {
        QNetworkRequest r(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
        r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        r.setRawHeader("X-Reelvista-Key", key);
        r.setRawHeader("X-Reelvista-Phone", kPhone);
        return r;
    };
    const reelvista::library::PlayList& list = pane->playList();
    std::vector<double> adds;
    std::vector<double> files;
    for (int round = 0; round < rounds; ++round) {
        QNetworkReply* file = http.get(request(QStringLiteral("/page.css")));
        const qint64 fileSent = clock.nsecsElapsed();
        reelvista::bench::waitFor([&] { return file->isFinished(); }, 10000);
        files.push_back((clock.nsecsElapsed() - fileSent) / 1e6);
        file->deleteLater();

        const int rows = list.nextListRow();
        const qint64 sent = clock.nsecsElapsed();
        QNetworkReply* add = http.post(request(QStringLiteral("/api/add")),
                                       QStringLiteral(R"({"song":"%1"})").arg(song).toUtf8());
        reelvista::bench::waitFor([&] { return list.nextListRow() > rows; }, 10000);
        adds.push_back((clock.nsecsElapsed() - sent) / 1e6);
        reelvista::bench::waitFor([&] { return add->isFinished(); }, 10000);
        add->deleteLater();
        // Slower than the phone's rate, which would slow it down.
        reelvista::bench::waitFor([] { return false; }, 250);
    }
    std::printf(
        "\n\"点歌\" to the row in the play list: median %.1f ms, p95 %.1f ms  "
        "(a page file: median %.1f ms, p95 %.1f ms)  goal <= 100 ms\n",
        percentile(adds, 0.5), percentile(adds, 0.95), percentile(files, 0.5),
        percentile(files, 0.95));

    // ---- a change in the window to the phone
    auto* volume = window.findChild<QSlider*>(QStringLiteral("TrackBar_Volume"));
    std::vector<double> pushes;
    for (int round = 0; round < rounds; ++round) {
        const int percent = round % 2 ? 30 : 70;
        phone.answered = -1;
        const qint64 moved = clock.nsecsElapsed();
        volume->setValue(percent * 65535 / 100);
        reelvista::bench::waitFor(
            [&] {
                const QJsonObject state = QJsonDocument::fromJson(phone.last).object();
                return state.value("t").toString() == QLatin1String("state") &&
                       state.value("volume").toInt() == percent;
            },
            10000);
        pushes.push_back((phone.answered - moved) / 1e6);
    }
    std::printf(
        "a change in the window to the phone: median %.1f ms, p95 %.1f ms  (a page file: "
        "median %.1f ms)  goal <= 300 ms\n",
        percentile(pushes, 0.5), percentile(pushes, 0.95), percentile(files, 0.5));
    return 0;
}
