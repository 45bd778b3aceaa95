/*
 * Keys and media control calls meet here and mostly end as commands triggered on the main window.
 * KeyPreview hands a stroke to handleStroke, which lets the dispatcher route it by focus, channel
 * letter and volume, then sets the volume or channel and triggers the command that commandOf
 * finds. The media control methods trigger the same commands after checking status(), but next and
 * previous start rows on the player directly and the volume goes through the transport area's bar.
 * LoadRemoteKeys supplies the dispatcher's key map and runs again whenever the key settings are
 * saved.
 */
#include "app/RemoteControl.h"

#include <QLineEdit>
#include <QTreeView>
#include <QWidget>
#include <QWindow>

#include "app/Commands.h"
#include "app/LibraryPane.h"
#include "app/PlayListView.h"
#include "app/Player.h"
#include "app/TransportArea.h"
#include "dialogs/TFormremote.h"
#include "keys/KeyMap.h"
#include "keys/KeyPreview.h"
#include "library/PlayList.h"
#include "platform/MprisService.h"
#include "playback/MediaGraph.h"

namespace reelvista::app {

namespace {

constexpr int kMprisRefreshMs = 500;
constexpr int kMaxVolume = 65535;

}  // namespace

RemoteControl::RemoteControl(Context context) : QObject(context.window), context_(context) {
    setObjectName(QStringLiteral("RemoteControl"));
    context_.commands.add(Command::MMenuRemoteClick, [this] { MMenuRemoteClick(); });
    preview_ = std::make_unique<keys::KeyPreview>(
        [this](QWindow* window) {
            // A widget without a native window has a null handle, so the null check keeps a
            // missing window from matching it. The video counts separately only while it is a
            // window of its own.
            return window &&
                   (window == context_.window->windowHandle() ||
                    (context_.video->isWindow() && window == context_.video->windowHandle()));
        },
        [this](const keys::KeyStroke& stroke) { return handleStroke(stroke); });

    // MediaControls is a private base, so the conversion has to be made here inside the class;
    // make_unique could not do it.
    mpris_ = std::make_unique<platform::MprisService>(static_cast<MediaControls&>(*this));
    // If the service does not start, the timer stays off and nothing calls refresh().
    if (mpris_->start()) {
        mprisRefresh_.setInterval(kMprisRefreshMs);
        connect(&mprisRefresh_, &QTimer::timeout, this, [this] { mpris_->refresh(); });
        mprisRefresh_.start();
    }
}

// Defined here because the header only declares KeyPreview and MprisService, and unique_ptr needs
// the complete types to delete them. Members go in reverse order, so the timer is gone before the
// service it refreshes.
RemoteControl::~RemoteControl() = default;

void RemoteControl::LoadRemoteKeys(const QString& programFolder) {
    programFolder_ = programFolder;
    // Each call fills a new map, so keys from an earlier load do not linger in it.
    keys::KeyMap map;
    keys::LoadRemoteKeys(programFolder, map);
    dispatch_.setKeyMap(map);
}

// Returns true when the stroke was used up, also when it led to no command, as with a volume key.
// An action for the window goes before one for the play list.
bool RemoteControl::handleStroke(const keys::KeyStroke& stroke) {
    const keys::PlayerKeyState state{context_.player.channelLetter(),
                                     context_.transport.volumePosition()};
    const keys::KeyRoute route = dispatch_.route(stroke, state, focus());
    if (!route.consumed())
        return false;
    const keys::KeyAction& action = route.window;
    if (action.consumed()) {
        // action.volume is the new bar position itself, not a step; the dispatcher got the current
        // position in state.
        if (action.command == keys::KeyCommand::VolumeUp ||
            action.command == keys::KeyCommand::VolumeDown)
            context_.transport.setVolumePosition(action.volume);
        // The letter is stored before the command runs and is what the next stroke's state will
        // carry.
        if (!action.channel.isEmpty())
            context_.player.setChannelLetter(action.channel);
        if (const std::optional<Command> command = commandOf(action))
            context_.commands.trigger(*command);
    } else if (const std::optional<Command> command = commandOf(route.grid)) {
        context_.commands.trigger(*command);
    }
    return true;
}

// The window's command a key asks for; none for the volume keys, which move the bar, and for
// a channel key without a channel letter.
std::optional<Command> RemoteControl::commandOf(const keys::KeyAction& action) {
    using keys::KeyCommand;
    switch (action.command) {
        case KeyCommand::FullScreen:
            return Command::VideoBoxDblClick;
        case KeyCommand::Stop:
            return Command::MMStopClick;
        case KeyCommand::PlayPause:
            return Command::Btn_PlayClick;
        case KeyCommand::SlowPlay:
            return Command::Btn_LowplayClick;
        case KeyCommand::FastPlay:
            return Command::Btn_FastplayClick;
        case KeyCommand::KaraokeChannel:
            // Only sound items 1 to 3 have commands; soundItemCommand must not be asked for
            // others.
            if (action.soundItem >= 1 && action.soundItem <= 3)
                return soundItemCommand(action.soundItem);
            return std::nullopt;
        case KeyCommand::PlayList:
            return Command::Menu_listClick;
        case KeyCommand::Help:
            return Command::MMenu_HelpClick;
        case KeyCommand::ExitProgram:
            return Command::MMExit1Click;
        case KeyCommand::Search:
            return Command::Edit_SearchFocus;
        case KeyCommand::KeyUp:
            return Command::Menu_KeyUpClick;
        case KeyCommand::KeyDown:
            return Command::Menu_KeyDownClick;
        case KeyCommand::KeyOriginal:
            return Command::Menu_KeyOriginalClick;
        case KeyCommand::TempoUp:
            return Command::Menu_TempoUpClick;
        case KeyCommand::TempoDown:
            return Command::Menu_TempoDownClick;
        case KeyCommand::TempoOriginal:
            return Command::Menu_TempoOriginalClick;
        // The cases without a command are listed instead of using a default, so a compiler can
        // warn when a new key command is not handled.
        case KeyCommand::VolumeUp:
        case KeyCommand::VolumeDown:
        case KeyCommand::None:
            break;
    }
    return std::nullopt;
}

std::optional<Command> RemoteControl::commandOf(keys::GridCommand command) {
    switch (command) {
        case keys::GridCommand::MoveUp:
            return Command::MenuUPClick;
        case keys::GridCommand::MoveDown:
            return Command::MenuDownClick;
        case keys::GridCommand::Remove:
            return Command::Menu_RemoveClick;
        case keys::GridCommand::None:
            break;
    }
    return std::nullopt;
}

keys::KeyFocus RemoteControl::focus() const {
    if (context_.library.playListView()->hasFocus())
        return keys::KeyFocus::PlayList;
    if (context_.library.searchBox()->hasFocus())
        return keys::KeyFocus::SearchBox;
    if (context_.library.treeView()->hasFocus())
        return keys::KeyFocus::LibraryTree;
    return keys::KeyFocus::Elsewhere;
}

void RemoteControl::MMenuRemoteClick() {
    // After a save the new keys work at once, while the dialog is still open.
    dialogs::showRemoteKeySettings(context_.window, programFolder_,
                                   [this] { LoadRemoteKeys(programFolder_); });
}

// ---- the desktop's media controls

void RemoteControl::play() {
    // Btn_PlayClick toggles, so without this check a play request would pause an item that already
    // plays.
    if (status() != Status::Playing)
        context_.commands.trigger(Command::Btn_PlayClick);
}

void RemoteControl::pause() {
    if (status() == Status::Playing)
        context_.commands.trigger(Command::Menu_DVD_PauseClick);
}

void RemoteControl::playPause() {
    context_.commands.trigger(Command::Btn_PlayClick);
}

void RemoteControl::stop() {
    context_.commands.trigger(Command::MMStopClick);
}

void RemoteControl::next() {
    // PlayRow() is one past the playing row and so already names the next one. With row 3 of 5
    // playing it is 4, below nextListRow() at 6, and row 4 starts; on row 5 it is 6 and the
    // request is ignored. A stopped player begins at row 1.
    const int row = context_.player.Stopped() ? 1 : context_.player.PlayRow();
    if (row < context_.library.playList().nextListRow())
        context_.player.StartPlayRow(row, Player::StartPrelude::Wait);
}

void RemoteControl::previous() {
    // Two back from PlayRow(): with row 3 playing, 4 - 2 gives row 2. On the first row the result
    // is 0 and nothing happens.
    const int row = context_.player.PlayRow() - 2;
    if (!context_.player.Stopped() && row >= 1)
        context_.player.StartPlayRow(row, Player::StartPrelude::Wait);
}

double RemoteControl::volume() const {
    return double(context_.transport.volumePosition()) / kMaxVolume;
}

void RemoteControl::setVolume(double volume) {
    // The bar runs from 0 to 65535, so 0.5 becomes 32767.5 and is rounded to 32768; values outside
    // 0.0 to 1.0 are clamped first.
    context_.transport.setVolumePosition(qRound(qBound(0.0, volume, 1.0) * kMaxVolume));
}

RemoteControl::Status RemoteControl::status() const {
    switch (context_.graph.state()) {
        case playback::GraphState::Playing:
            return Status::Playing;
        case playback::GraphState::Paused:
            // The graph can be paused while the player itself counts as stopped; then there is no
            // item to resume, and title() and path() are empty too.
            return context_.player.Stopped() ? Status::Stopped : Status::Paused;
        default:
            return Status::Stopped;
    }
}

QString RemoteControl::title() const {
    if (context_.player.Stopped())
        return {};
    // The hidden list is read at the playing row, which is one before PlayRow().
    return context_.library.playList().hidden().cell(library::PlayList::TitleColumn,
                                                     context_.player.PlayRow() - 1);
}

QString RemoteControl::path() const {
    if (context_.player.Stopped())
        return {};
    return context_.library.playList().hidden().cell(library::PlayList::PathColumn,
                                                     context_.player.PlayRow() - 1);
}

}  // namespace reelvista::app
