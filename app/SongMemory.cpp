/*
 * Follows the player through each item's start and puts the song's remembered sound, key and tempo
 * back in place. The ItemStarting phase notes the path, itemRendering then recalls the settings
 * and applies key and tempo, and ItemStarted applies the sound item. Later choices in the menus
 * update current_, and remember() copies it into songs_ and posts a write. songs_, path_ and
 * current_ are used on this object's thread and the store only on the worker's, with queued calls
 * carrying copies between them.
 */
#include "app/SongMemory.h"

#include <QAction>
#include <QMenu>

#include "app/Commands.h"
#include "app/KeyTempoMenus.h"
#include "app/Player.h"
#include "app/SoundMenus.h"
#include "platform/IniFile.h"
#include "platform/LogCategories.h"
#include "songs/SongMemoryStore.h"

namespace reelvista::app {

using songs::SongMemoryStore;
using songs::SongSettings;

namespace {

const QString kSettingsFile = QStringLiteral("Reelvista.ini");
const QString kSection = QStringLiteral("Songs");
const QString kRememberKey = QStringLiteral("Remember");

// The channel key goes on from the channel a song starts with.
QString channelLetterOf(int soundItem) {
    switch (soundItem) {
        case 2:
            return QStringLiteral("L");
        case 3:
            return QStringLiteral("R");
        default:
            return QStringLiteral("S");
    }
}

}  // namespace

SongMemory::SongMemory(const QString& settingsFolder, Context context, QObject* parent)
    : QObject(parent),
      context_(context),
      settingsFile_(settingsFolder + kSettingsFile),
      store_(std::make_shared<std::unique_ptr<SongMemoryStore>>()) {
    setObjectName(QStringLiteral("SongMemory"));
    platform::IniFile ini;
    // Without a settings file or without the key, remembering stays on; only the value "0" turns
    // it off.
    if (ini.load(settingsFile_))
        remembering_ =
            ini.value(kSection, kRememberKey).value_or(QStringLiteral("1")) != QLatin1String("0");

    context_.commands.add(Command::Menu_RememberSongsClick, [this] { toggle(); });
    // Qt runs slots in the order they were connected. SoundMenus exists already and connected to
    // this signal in its constructor, so its choice of item 1 comes first and followPhase can
    // replace it.
    connect(&context_.player, &Player::phase, this, &SongMemory::followPhase);
    connect(&context_.player, &Player::itemRendering, this, &SongMemory::applyBeforeRender);
    connect(&context_.sound, &SoundMenus::soundItemChosen, this, [this](int tag) {
        current_.soundItem = tag;
        remember();
    });
    connect(&context_.keyTempo, &KeyTempoMenus::changed, this,
            [this](const playback::KeyTempo& keyTempo) {
                current_.semitones = keyTempo.semitones;
                current_.tempoPercent = keyTempo.tempoPercent;
                remember();
            });

    thread_.setObjectName(QStringLiteral("SongMemory"));
    // It has no parent because Qt does not move an object with a parent to another thread.
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
    thread_.start();
    // The argument is unused: it is still null here, since this very work creates the store.
    post([this, file = settingsFolder + SongMemoryStore::kFileName,
          store = store_](SongMemoryStore*) {
        auto opened = std::make_unique<SongMemoryStore>(file);
        QString warning;
        const bool open = opened->open(&warning);
        QHash<QString, SongSettings> all = opened->recallAll();
        *store = std::move(opened);
        // Capturing this is sound because the destructor waits for the thread; a call still queued
        // when the object goes is dropped by Qt.
        QMetaObject::invokeMethod(
            this,
            [this, open, warning, all = std::move(all)]() mutable {
                // What was chosen before the store answered stands.
                for (auto it = songs_.cbegin(); it != songs_.cend(); ++it)
                    all.insert(it.key(), it.value());
                songs_ = std::move(all);
                loaded_ = true;
                if (!warning.isEmpty()) {
                    qCWarning(lcPlayer) << "song memory:" << warning;
                    emit storeWarning(warning);
                } else if (!open) {
                    qCWarning(lcPlayer) << "song memory cannot be opened";
                }
                emit storeLoaded();
            },
            Qt::QueuedConnection);
    });
}

SongMemory::~SongMemory() {
    // The store closes on its own thread, after the writes before it.
    QMetaObject::invokeMethod(
        worker_,
        [store = store_] {
            // Queued calls run in order, so earlier writes are done by now, and quit() then ends
            // the thread's event loop.
            store->reset();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    // The worker may be deleted only after its thread has ended, and a QThread must not be
    // destroyed while running.
    thread_.wait();
    delete worker_;
}

void SongMemory::post(std::function<void(SongMemoryStore*)> work) {
    QMetaObject::invokeMethod(
        worker_,
        [store = store_, work = std::move(work)] {
            // Checked when the work runs, not when it is posted, so a change posted during loading
            // still finds the opened store. The work gets null if the store is not open.
            work(*store && (*store)->isOpen() ? store->get() : nullptr);
        },
        Qt::QueuedConnection);
}

void SongMemory::addMenuItem(QMenu* menu) {
    item_ = app::addMenuItem(menu, "MMRememberSongs",
                             QStringLiteral("记住每首歌的声道、音调和节奏(&M)"),
                             context_.commands.action(Command::Menu_RememberSongsClick));
    item_->setCheckable(true);
    item_->setChecked(remembering_);
}

SongSettings SongMemory::recalled(const QString& path) const {
    return songs_.value(path);
}

void SongMemory::followPhase(const PlayerPhase& phase) {
    using Kind = PlayerPhase::Kind;
    // The reset keeps the previous song's choices from being stored under the new path.
    if (phase.kind == Kind::ItemStarting) {
        path_ = phase.path;
        current_ = {};
    } else if (phase.kind == Kind::ItemStarted && remembering_ && current_.soundItem > 1) {
        // After the first item the start chose: the remembered one.
        context_.sound.MenuStreamClick(current_.soundItem);
        // The letter matters only where items 1 to 3 pick a channel mode; with several streams or
        // on a DVD they pick a stream.
        if (!context_.player.MultiStream() && !context_.player.DvdMode())
            context_.player.setChannelLetter(channelLetterOf(current_.soundItem));
    } else if (phase.kind == Kind::ItemBroken || phase.kind == Kind::ListEnded) {
        // With no path, remember() ignores further choices. Stopped and ItemEnded keep it, so a
        // change made then still belongs to that song.
        path_.clear();
    }
}

void SongMemory::applyBeforeRender() {
    // path_ must already be set by ItemStarting. current_ keeps the remembered tempo even if it is
    // not applied below, so a later change of the sound item writes it back unaltered.
    current_ = remembering_ ? recalled(path_) : SongSettings{};
    // An item whose speed is its own (a DVD) keeps its tempo, whatever was remembered.
    const int tempo = context_.player.itemCapabilities().rateChanges
                          ? current_.tempoPercent
                          : playback::KeyTempo::kOwnTempo;
    if (current_.semitones != 0 || tempo != playback::KeyTempo::kOwnTempo)
        context_.keyTempo.setKeyTempo(playback::KeyTempo::bounded(current_.semitones, tempo));
}

void SongMemory::remember() {
    if (!remembering_ || path_.isEmpty())
        return;
    // A song back at its own settings needs no entry, since recalled() returns the defaults for an
    // unknown path.
    if (current_.isOwn())
        songs_.remove(path_);
    else
        songs_.insert(path_, current_);
    // Path and settings are copied because the worker may run this after the next song has
    // replaced both.
    post([this, path = path_, settings = current_](SongMemoryStore* store) {
        if (store)
            store->remember(path, settings);
        QMetaObject::invokeMethod(
            this, [this, path] { emit stored(path); }, Qt::QueuedConnection);
    });
}

void SongMemory::toggle() {
    // Turning this off leaves songs_ and the store alone, so turning it on again brings the
    // earlier settings back.
    remembering_ = !remembering_;
    // The item is null until addMenuItem has run, but the command can be triggered before that.
    if (item_)
        item_->setChecked(remembering_);
    platform::IniFile ini;
    // The file is loaded first so that saving keeps its other settings.
    ini.load(settingsFile_);
    ini.setValue(kSection, kRememberKey, remembering_ ? QStringLiteral("1") : QStringLiteral("0"));
    if (QString error; !ini.save(settingsFile_, &error))
        qCWarning(lcPlayer) << "cannot keep the song memory setting:" << error;
}

}  // namespace reelvista::app
