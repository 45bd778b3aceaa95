/*
 * Lets phones see what is playing and steer it, by owning a PhoneServer while the feature is on
 * and serving as the RoomControls that server is given. Requests come in through methods such as
 * addSong, skip and changeVolume, which check the current state and pass the work to the library,
 * the player or a command. News goes the other way: signals from those parts end in roomChanged,
 * and snapshot describes the room. The PIN, the last problem and the latest search index are kept
 * outside the server, so they outlast it and a new one can be given them.
 */
#include "app/PhoneArea.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "app/Commands.h"
#include "app/KeyTempoMenus.h"
#include "app/LibraryPane.h"
#include "app/LibrarySearch.h"
#include "app/Player.h"
#include "app/SoundMenus.h"
#include "app/TransportArea.h"
#include "dialogs/PhoneRequestsWindow.h"
#include "keys/KeyDispatch.h"
#include "library/PlayList.h"
#include "phone/PhoneServer.h"
#include "phone/PhoneSettings.h"
#include "platform/LogCategories.h"
#include "playback/MediaGraph.h"
#include "playback/core/KeyTempo.h"

namespace reelvista::app {

namespace {

// A tenth of the volume bar a press: a phone's button is pressed once, not held.
constexpr int kVolumeStep = 6554;
constexpr int kVolumeMaximum = 65535;

QString soundText(int tag, bool streams) {
    // A tag of 0 or less gives no text. With streams the tag is a track number, so 2 reads as
    // track 2; without them 2 means the right channel, and only tags above 3 fall back to the
    // track wording.
    if (tag <= 0)
        return {};
    if (streams)
        return QStringLiteral("音轨 %1").arg(tag);
    switch (tag) {
        case 1:
            return QStringLiteral("立体声");
        case 2:
            return QStringLiteral("右声道");
        case 3:
            return QStringLiteral("左声道");
        default:
            return QStringLiteral("音轨 %1").arg(tag);
    }
}

}  // namespace

// The base class reads context.window before context is moved into the member. Bases are
// initialised first, so that order is certain.
PhoneArea::PhoneArea(Context context) : QObject(context.window), context_(std::move(context)) {
    setObjectName(QStringLiteral("PhoneArea"));
    context_.commands.add(Command::Menu_PhoneRequestsClick, [this] { Menu_PhoneRequestsClick(); });
    context_.commands.add(Command::Menu_PhoneWindowClick, [this] { Menu_PhoneWindowClick(); });
    loadSettings();

    // Anything that can alter a snapshot leads to roomChanged. A new field in snapshot needs a
    // signal here too, or the phones would not hear of its changes.
    connect(&context_.library, &LibraryPane::playListChanged, this, &PhoneArea::roomChanged);
    connect(&context_.player, &Player::phase, this, &PhoneArea::followPhase);
    connect(&context_.player, &Player::stateChanged, this, &PhoneArea::roomChanged);
    connect(&context_.sound, &SoundMenus::checkMoved, this, &PhoneArea::roomChanged);
    connect(&context_.keyTempo, &KeyTempoMenus::inForceChanged, this, &PhoneArea::roomChanged);
    connect(&context_.transport, &TransportArea::volumeChanged, this, &PhoneArea::roomChanged);
    connect(context_.library.search(), &LibrarySearch::libraryIndexed, this,
            [this](int generation, std::shared_ptr<const search::LibraryRows> rows,
                   std::shared_ptr<const search::SearchIndex> index) {
                // The copies are taken before the arguments are moved on. They let turnOn supply a
                // server that is started after the library was indexed.
                rows_ = rows;
                index_ = index;
                indexGeneration_ = generation;
                if (server_)
                    server_->setLibrary(generation, std::move(rows), std::move(index));
            });
}

PhoneArea::~PhoneArea() {
    // The server was given this object as its RoomControls, so it goes first, while the members
    // those calls rely on still exist.
    server_.reset();
}

void PhoneArea::addMenuItems(QMenu* fileMenu, QAction* before) {
    item_ = addMenuItem(fileMenu, "MMPhoneRequests", QStringLiteral("手机点歌(&K)"),
                        context_.commands.action(Command::Menu_PhoneRequestsClick));
    item_->setCheckable(true);
    QAction* window =
        addMenuItem(fileMenu, "MMPhoneWindow", QStringLiteral("手机点歌二维码(&W)..."),
                    context_.commands.action(Command::Menu_PhoneWindowClick));
    // insertAction moves an action the menu already holds. Both go in front of the same entry, so
    // the switch ends up first and the window item second.
    if (before) {
        fileMenu->insertAction(before, item_);
        fileMenu->insertAction(before, window);
    }
}

void PhoneArea::setSettingsFolder(const QString& folder) {
    // Only the stored PIN is read again. A running server keeps the port, address and PIN it was
    // started with.
    context_.settingsFolder = folder;
    loadSettings();
}

phone::PhoneSettings PhoneArea::loadSettings() {
    phone::PhoneSettings settings = phone::loadPhoneSettings(context_.settingsFolder);
    pin_ = settings.pin;
    // A PIN typed into the file by hand is kept as its digest from now on.
    if (pin_.wasInTheClear() && !phone::savePhonePin(context_.settingsFolder, pin_))
        qCWarning(lcPhone) << "Reelvista.ini cannot be written: the PIN stays in the clear";
    return settings;
}

void PhoneArea::startFromSettings() {
    // Reads the saved switch without writing it back, unlike the menu handler.
    if (phone::loadPhoneSettings(context_.settingsFolder).enabled)
        turnOn();
}

void PhoneArea::Menu_PhoneRequestsClick() {
    // The server decides, not the tick: after a failed start there is no server, so the next click
    // tries again instead of turning off.
    const bool on = !server_;
    if (on)
        turnOn();
    else
        turnOff();
    // The choice is saved even if the server could not start, so startFromSettings tries again on
    // the next run.
    if (!phone::savePhoneEnabled(context_.settingsFolder, on))
        qCWarning(lcPhone) << "Reelvista.ini cannot be written: the page's setting is not kept";
}

void PhoneArea::Menu_PhoneWindowClick() {
    showWindow();
}

void PhoneArea::turnOn() {
    const phone::PhoneSettings settings = loadSettings();
    // The server stays in a local until start succeeds, which keeps the rule the other methods
    // rely on: a non-null server_ is a running one.
    auto server = std::make_unique<phone::PhoneServer>(static_cast<phone::RoomControls&>(*this));
    // A problem with the settings is kept even if the server starts, and is then shown beside the
    // address. If the start fails, the server's own problem replaces it.
    problem_ = settings.problem;
    if (server->start(settings.port, settings.address, pin_)) {
        server_ = std::move(server);
        connect(server_.get(), &phone::PhoneServer::phonesChanged, this, &PhoneArea::refreshWindow);
        connect(server_.get(), &phone::PhoneServer::firstPhoneConnected, this, [this] {
            // The window stood over the video until someone scanned the code.
            if (window_ && shownByItself_)
                window_->hide();
        });
        // libraryIndexed may have come while no server existed; without this the phones would have
        // nothing to search until the next indexing.
        if (index_)
            server_->setLibrary(indexGeneration_, rows_, index_);
    } else {
        problem_ = server->problem();
    }
    if (item_)
        item_->setChecked(true);
    showWindow();
    // Must follow showWindow, which clears the flag. Only a window that opened by itself is hidden
    // when the first phone connects; one the user asked for stays.
    shownByItself_ = true;
}

void PhoneArea::turnOff() {
    server_.reset();
    problem_.clear();
    if (item_)
        item_->setChecked(false);
    if (window_)
        window_->hide();
}

void PhoneArea::showWindow() {
    shownByItself_ = false;
    // The window is built on first use and then only hidden and shown, so its signals are
    // connected once.
    if (!window_) {
        window_ = new dialogs::PhoneRequestsWindow(context_.window);
        connect(window_, &dialogs::PhoneRequestsWindow::pinChosen, this,
                [this](const QString& pin) {
                    // The new PIN takes effect even if it cannot be saved: the member is replaced
                    // first, and a running server gets it below.
                    pin_ = phone::HostPin::fromPin(pin);
                    if (!phone::savePhonePin(context_.settingsFolder, pin_))
                        qCWarning(lcPhone) << "Reelvista.ini cannot be written: the PIN is kept "
                                              "for this run only";
                    if (server_) {
                        server_->setPin(pin_);
                        // A PIN that could not be read is no longer a problem.
                        problem_ = phone::loadPhoneSettings(context_.settingsFolder).problem;
                    }
                    window_->showPin(pin_.isSet());
                    refreshWindow();
                });
        connect(window_, &dialogs::PhoneRequestsWindow::blockChosen, this,
                [this](const QString& phone) {
                    if (server_)
                        server_->block(phone);
                });
    }
    window_->showPin(pin_.isSet());
    refreshWindow();
    window_->show();
    window_->raise();
}

void PhoneArea::refreshWindow() {
    if (!window_)
        return;
    // With a server, the address and the phones are shown along with any settings problem. Without
    // one, the address is empty and the text is the last problem or, failing that, a hint on how
    // to turn the feature on.
    if (server_) {
        window_->showAddress(server_->pageAddress(), problem_);
        window_->showPhones(server_->phones());
    } else {
        window_->showAddress(QString(),
                             problem_.isEmpty()
                                 ? QStringLiteral("手机点歌没有打开：在“文件”菜单里选“手机点歌”。")
                                 : problem_);
        window_->showPhones({});
    }
}

void PhoneArea::roomChanged() {
    // With no server there is nobody to tell, so callers need not check first.
    if (server_)
        server_->roomChanged();
}

void PhoneArea::followPhase(const PlayerPhase& phase) {
    using Kind = PlayerPhase::Kind;
    const library::PlayList& list = context_.library.playList();
    switch (phase.kind) {
        case Kind::ItemStarting:
        case Kind::ItemStarted:
        case Kind::ItemBroken:
        case Kind::ItemMissing:
            nowPlaying_ = true;
            // A phase without a title falls back to the title cell of its row in the list's hidden
            // grid.
            nowTitle_ = phase.title.isEmpty()
                            ? list.hidden().cell(library::PlayList::TitleColumn, phase.row)
                            : phase.title;
            // The row's id is kept instead of its number, because numbers shift when rows are
            // moved or removed. Row 0 and rows past the end give id 0, which means no row.
            nowRow_ = phase.row > 0 && phase.row < list.hidden().rowCount()
                          ? list.hidden().rowId(phase.row)
                          : 0;
            break;
        case Kind::ListEnded:
            nowPlaying_ = false;
            nowTitle_.clear();
            nowRow_ = 0;
            break;
        default:
            break;
    }
    roomChanged();
}

// The first row the player starts after the one it plays; with nothing playing, the row a play
// would start from.
int PhoneArea::nextRow() const {
    const Player& player = context_.player;
    // While an item plays, PlayRow already names the row that follows; in the other states that
    // are not stopped it still names the current one. With PlayRow at 4 the answer is 4 while
    // playing and 5 otherwise. Stopped with PlayRow 0, it is 1, since rows start there.
    if (player.Stopped())
        return std::max(1, player.PlayRow());
    return player.state() == Player::State::Playing ? player.PlayRow() : player.PlayRow() + 1;
}

phone::RoomSnapshot PhoneArea::snapshot() const {
    phone::RoomSnapshot room;
    const Player& player = context_.player;
    const library::PlayList& list = context_.library.playList();
    // Both tests are needed: nowPlaying_ is cleared only by ListEnded, so after a stop it can
    // still be true.
    room.playing = nowPlaying_ && !player.Stopped();
    if (room.playing) {
        room.nowTitle = nowTitle_;
        // A row removed since is no longer the list's.
        room.nowRow = list.rowOf(nowRow_) ? nowRow_ : 0;
        room.paused = context_.graph.state() == playback::GraphState::Paused;
    }
    // nextListRow is one past the last row. With nextRow at 3 and nextListRow at 6, rows 3, 4 and
    // 5 are listed, and a start past the end lists none.
    for (int row = nextRow(); row < list.nextListRow(); ++row)
        room.upcoming.push_back(
            {list.rowId(row), list.visible().cell(library::PlayList::TitleColumn, row)});
    // With several streams or a DVD the checked tag is a track number, not a channel choice, and
    // soundText words it that way.
    room.sound = soundText(context_.sound.checkedTag(), player.MultiStream() || player.DvdMode());
    room.key = playback::keyText(context_.keyTempo.keyTempo().semitones);
    // Multiplying by 100.0 keeps the division in floating point: position 32750 gives 49.97, which
    // is rounded to 50.
    room.volumePercent = qRound(context_.transport.volumePosition() * 100.0 / kVolumeMaximum);
    return room;
}

// Returns the new row's id, or 0 if nothing was added. The movie index has meaning only within one
// generation of the library, so a request made against an older one is refused instead of adding a
// different movie.
quint64 PhoneArea::addSong(int generation, int movie, bool next) {
    LibraryPane& library = context_.library;
    if (!library.treeShows(generation))
        return 0;
    const quint64 id = library.addMovie(movie, next);
    if (id == 0)
        return 0;
    qCInfo(lcPhone) << "a phone added row" << library.playList().rowOf(id);
    // Nothing plays: the rows waiting, the new one among them, start in turn.
    Player& player = context_.player;
    if (player.Stopped()) {
        // PlayRow may lie past the end of the list. With rows 1 to 3 and PlayRow at 5 there is no
        // row 5 to start, so the new row is started instead.
        const int from = nextRow();
        player.StartPlayRow(
            from < library.playList().nextListRow() ? from : library.playList().rowOf(id),
            Player::StartPrelude::Wait);
    }
    return id;
}

bool PhoneArea::removeRow(quint64 id) {
    // Phones name rows by id, so a request still hits the right row after others have moved. rowOf
    // gives 0 for an id that has left the list, and the call then returns false.
    const int row = context_.library.playList().rowOf(id);
    return row > 0 && context_.library.removeRow(row);
}

bool PhoneArea::moveRowUp(quint64 id) {
    const int row = context_.library.playList().rowOf(id);
    // Row 1 has nothing above it, so it is refused along with an unknown id.
    return row > 1 && context_.library.moveRowUp(row);
}

bool PhoneArea::skip() {
    // With the player stopped there is no item to end, so the phone is told that nothing happened.
    if (context_.player.Stopped())
        return false;
    context_.player.Playend();
    return true;
}

bool PhoneArea::playPause() {
    // Goes through the same command as the play button instead of calling the player directly.
    return context_.commands.trigger(Command::Btn_PlayClick);
}

bool PhoneArea::switchChannel() {
    if (context_.player.Stopped())
        return false;
    // The step is worked out from the current letter and gives both the next letter and the sound
    // item that belongs to it. The letter is stored before the command is triggered.
    const keys::KeyAction step = keys::channelStep(context_.player.channelLetter());
    context_.player.setChannelLetter(step.channel);
    return context_.commands.trigger(soundItemCommand(step.soundItem));
}

bool PhoneArea::changeKey(int step) {
    if (!context_.keyTempo.keyChanges())
        return false;
    // Only the sign of the step counts: 3 moves the key up once, just as 1 does, and 0 or less
    // moves it down.
    return context_.commands.trigger(step > 0 ? Command::Menu_KeyUpClick
                                              : Command::Menu_KeyDownClick);
}

bool PhoneArea::changeVolume(int step) {
    const int position = context_.transport.volumePosition();
    // The clamp lets the last step be a short one: from 60000 one step up would be 66554, so it
    // stops at 65535. Another press then changes nothing and returns false.
    const int wanted = std::clamp(position + step * kVolumeStep, 0, kVolumeMaximum);
    if (wanted == position)
        return false;
    context_.transport.setVolumePosition(wanted);
    return true;
}

}  // namespace reelvista::app
