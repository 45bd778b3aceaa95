#include "app/TForm_Main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>

#include "app/Player.h"
#include "app/StatusPanels.h"
#include "app/WindowLayout.h"
#include "library/PlayListModel.h"
#include "library/PlayListView.h"
#include "library/TDM.h"
#include "platform/InstanceChannel.h"
#include "platform/ProgramFolder.h"
#include "playback/GstMediaGraph.h"
#include "playback/VideoWindow.h"
#include "playback/balancer/TBalancer.h"
#include "resources/Icons.h"

using reelvista::app::WindowLayout;

namespace {

constexpr int kCommandLineDelayMs = 500;
constexpr int kLibraryLoadDelayMs = 10;
constexpr int kDesignHeight = 422;
const QString kIntroClip = QStringLiteral("Logoend.avi");
const QString kStartClip = QStringLiteral("Reelvista Start.avi");

}  // namespace

TForm_Main::TForm_Main(TDM& dm, reelvista::platform::InstanceChannel* channel, QWidget* parent)
    : QMainWindow(parent), dm_(dm), commandLine_(QCoreApplication::arguments()) {
    CreateParams();
    setObjectName(QStringLiteral("TForm_Main"));
    setWindowTitle(QStringLiteral("Reelvista和播放器"));
    setWindowIcon(reelvista::resources::applicationIcon());
    setMinimumSize(700, 95);
    resize(782, kDesignHeight);

    buildTopBand();
    buildMiddle();
    buildStatusBar();
    buildMenus();
    buildTree();
    connectPlayer();

    TPlaySong.setObjectName(QStringLiteral("TPlaySong"));
    TPlaySong.setInterval(kCommandLineDelayMs);
    connect(&TPlaySong, &QTimer::timeout, this, &TForm_Main::TPlaySongTimer);
    Timerupdatelist.setObjectName(QStringLiteral("Timerupdatelist"));
    Timerupdatelist.setInterval(kLibraryLoadDelayMs);
    connect(&Timerupdatelist, &QTimer::timeout, this, &TForm_Main::TimerupdatelistTimer);

    if (channel) {
        connect(channel, &reelvista::platform::InstanceChannel::copyDataReceived, this,
                &TForm_Main::handleCopyData);
        connect(channel, &reelvista::platform::InstanceChannel::restoreRequested, this,
                &TForm_Main::handleRestore);
    }
    FormCreate();
}

TForm_Main::~TForm_Main() = default;

void TForm_Main::CreateParams() {
    // The window class other starts look for; on X11 it becomes the WM_CLASS name.
    QCoreApplication::setApplicationName(QStringLiteral("Reelvista"));
    setProperty("windowClassName", QStringLiteral("Reelvista"));
}

void TForm_Main::FormCreate() {
    ProgramFolder = reelvista::platform::programFolder();
    libraryFolder = ProgramFolder;
    player_->ProgramFolder = ProgramFolder;
    resize(790, height());
    MoviePaths.clear();
    MovieTitles.clear();
    QCoreApplication::processEvents();
    TPlaySong.start();
    setUpDecoders();
}

void TForm_Main::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!centred_) {
        centred_ = true;
        if (QScreen* screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    // Restoring a minimised window shows it again; the start-up work runs once.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TForm_Main::FormShow() {
    DBFileName = QStringLiteral("MovieDataBaseEN.db");
    player_->Stopped = true;
    libraryBusy = false;
    Timerupdatelist.start();
    playList_.setHeaders(QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("路径"));
    playListModel_->refresh();
    epGrid_List->setColumnWidth(0, 30);
    epGrid_List->setColumnWidth(1, 120);
    epGrid_List->setColumnWidth(2, 400);
    LoadRemoteKeys();
    writeRendererValues();
    if (QFile::exists(ProgramFolder + kIntroClip))
        player_->playCompanionClip(ProgramFolder + kIntroClip, false);
}

void TForm_Main::TimerupdatelistTimer() {
    Timerupdatelist.stop();
    UpdateMovielist();
}

void TForm_Main::TPlaySongTimer() {
    TPlaySong.stop();
    if (commandLine_.size() <= 1) {
        if (QFile::exists(ProgramFolder + kStartClip))
            player_->playCompanionClip(ProgramFolder + kStartClip, true);
        return;
    }
    for (qsizetype i = 1; i < commandLine_.size(); ++i)
        ADDtoList(commandLine_.at(i), true);
    if (!MsPlayer1->active())
        Btn_PlayClick();
}

void TForm_Main::handleCopyData(const reelvista::platform::CopyDataRecord& record) {
    // A blank text adds nothing; ADDtoList ignores it.
    ADDtoList(reelvista::platform::copyDataText(record), true);
}

void TForm_Main::handleRestore() {
    if (isMinimized()) {
        showNormal();
    } else {
        raise();
        activateWindow();
    }
}

bool TForm_Main::FormCloseQuery() {
    return !libraryBusy;
}

void TForm_Main::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TForm_Main::FormClose() {
    closeLibraryConnection();
    MoviePaths.clear();
    MovieTitles.clear();
    player_->shutDown();
}

void TForm_Main::MMExit1Click() {
    close();
}

void TForm_Main::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TForm_Main::FormResize() {
    if (!InforPanel)
        return;
    const int w = width();
    InforPanel->resize(WindowLayout::inforPanelWidth(w), InforPanel->height());
    statusPanels->setWidth(
        1, WindowLayout::statusPanel1Width(w, statusPanels->width(0), statusPanels->width(3)));
    epGrid_List->setFixedHeight(WindowLayout::playListHeight(height(), ListPanel->height()));
}

// ---- work of parts not built yet

void TForm_Main::setUpDecoders() {}
void TForm_Main::writeRendererValues() {}
void TForm_Main::LoadRemoteKeys() {}
void TForm_Main::closeLibraryConnection() {
    dm_.A22D1O1Cao1n1.close();
}
