/*
 * Builds two parallel menus of sound items and turns a choice in either one into a switch of audio
 * stream, DVD stream or channel mode. The player's signals drive it through each item: preparation
 * hides the extra entries, examination renames them, and the start of play picks entry 1. Menu
 * clicks, commands and that automatic pick all meet in MenuStreamClick, which switches the sound
 * and then moves the check mark in both menus. Only a choice by the user also emits
 * soundItemChosen, so listeners can tell it from the automatic pick.
 */
#include "app/SoundMenus.h"

#include <QAction>
#include <QMenu>

#include "app/Commands.h"
#include "app/Player.h"
#include "playback/MediaGraph.h"
#include "playback/balancer/TBalancer.h"
#include "playback/core/AudioTracks.h"
#include "playback/core/DvdNavigation.h"
#include "playback/mediainfo/StreamExamination.h"

namespace reelvista::app {

namespace {

// Also the split between tags that run through Commands and tags handled directly, and the length
// of the kModes table in MenuStreamClick; raising it alone would index past that table.
constexpr int kVisibleAtStart = 3;

// What the item with the tag plays when it picks a channel mode: both channels as they are,
// or one channel's sound on both speakers.
QString channelCaption(int tag) {
    switch (tag) {
        case 1:
            return QStringLiteral("立体声");
        case 2:
            return QStringLiteral("左声道");
        default:
            return QStringLiteral("右声道");
    }
}

}  // namespace

SoundMenus::SoundMenus(QMenu* playMenu, QMenu* videoPopup, Commands& commands, Context context,
                       QObject* parent)
    : QObject(parent),
      commands_(commands),
      player_(context.player),
      graph_(context.graph),
      balancer_(context.balancer) {
    setObjectName(QStringLiteral("SoundMenus"));
    for (int tag = 1; tag <= kVisibleAtStart; ++tag)
        commands.add(soundItemCommand(tag), [this, tag] {
            MenuStreamClick(tag);
            emit soundItemChosen(tag);
        });
    // Both arrays must be filled before the player's signals are connected, because the handlers
    // dereference all their entries without a null check.
    fill(addSubmenu(playMenu, "MMVKaraoke", QStringLiteral("声音(&A)")), "MMenuStream", mainItems_);
    fill(addSubmenu(videoPopup, "Menu_ktvaudio", QStringLiteral("声音")), "MenuStream",
         popupItems_);
    connect(&player_, &Player::itemPreparing, this, &SoundMenus::hideExtraEntries);
    connect(&player_, &Player::itemExamined, this, &SoundMenus::UpdateStreamMenus);
    connect(&player_, &Player::phase, this, &SoundMenus::followPhase);
}

void SoundMenus::fill(QMenu* menu, const char* prefix, std::array<QAction*, kItems>& items) {
    for (int tag = 1; tag <= kItems; ++tag) {
        const QByteArray name = QByteArray(prefix) + QByteArray::number(tag);
        QAction* item = menu->addAction(QStringLiteral("Stream %1").arg(tag, 2, 10, QChar(u'0')));
        item->setObjectName(QString::fromLatin1(name));
        item->setData(tag);
        item->setCheckable(true);
        item->setVisible(tag <= kVisibleAtStart);
        // The first three tags go through their command, whose handler emits soundItemChosen; the
        // others have no command and do the same work here.
        if (tag <= kVisibleAtStart)
            connect(item, &QAction::triggered, this,
                    [this, tag] { commands_.trigger(soundItemCommand(tag)); });
        else
            connect(item, &QAction::triggered, this, [this, tag] {
                MenuStreamClick(tag);
                emit soundItemChosen(tag);
            });
        items.at(tag - 1) = item;
    }
}

void SoundMenus::hideExtraEntries() {
    // Indexes are tag − 1, so starting at 3 hides tags 4 to 6.
    for (int i = kVisibleAtStart; i < kItems; ++i) {
        mainItems_.at(i)->setVisible(false);
        popupItems_.at(i)->setVisible(false);
    }
}

void SoundMenus::showItem(int tag) {
    mainItems_.at(tag - 1)->setVisible(true);
    popupItems_.at(tag - 1)->setVisible(true);
}

void SoundMenus::UpdateStreamMenus(const mediainfo::StreamExamination& examination) {
    if (!examination.examined)
        return;  // the captions of the previous item stay
    std::array<QString, kItems> captions = examination.captions;
    // Where the first items pick a channel mode, an item without a stream says what is heard.
    if (!examination.multiStream && !player_.DvdMode()) {
        for (int tag = 1; tag <= kVisibleAtStart; ++tag)
            if (captions.at(tag - 1).isEmpty())
                captions.at(tag - 1) = channelCaption(tag);
    }
    for (int i = 0; i < kItems; ++i) {
        mainItems_.at(i)->setText(captions.at(i));
        popupItems_.at(i)->setText(captions.at(i));
    }
}

void SoundMenus::followPhase(const PlayerPhase& phase) {
    // After each start: the first stream, or both channels, with its check mark.
    if (phase.kind == PlayerPhase::Kind::ItemStarted)
        MenuStreamClick(1);
}

void SoundMenus::MenuStreamClick(int tag) {
    // Entries above 3 have no channel mode or DVD meaning: without several streams only the check
    // mark moves.
    if (tag > kVisibleAtStart) {
        if (player_.MultiStream())
            if (playback::AudioTracks* tracks = graph_.audioTracks())
                tracks->select(tag - 1);
        MenuCheckedGN(tag);
        return;
    }
    if (player_.DvdMode()) {
        DVDChlSet(tag - 1);
    } else if (graph_.active()) {
        if (player_.MultiStream()) {
            selectStreamOfList(tag);
        } else {
            static constexpr TAudioChannel kModes[] = {
                TAudioChannel::acStereo, TAudioChannel::acRight, TAudioChannel::acLeft};
            balancer_.setAudioChannel(kModes[tag - 1]);
        }
    }
    // Runs even when nothing could be switched. It also restores the mark that Qt toggles off when
    // the user clicks an item already checked.
    MenuCheckedGN(tag);
}

void SoundMenus::selectStreamOfList(int entry) {
    playback::AudioTracks* tracks = graph_.audioTracks();
    if (!tracks)
        return;
    // The stream list holds the video at entry 0 and the audio streams from entry 1 on.
    const unsigned count = unsigned(tracks->tracks().size()) + 1;
    // With two audio streams count is 3: entry 2 selects track 1, while entry 3 returns here and
    // changes nothing.
    if (count <= unsigned(entry))
        return;
    // One switch, straight to the stream: each switch costs a flush of what was decoded ahead.
    tracks->select(entry - 1);
    // Reveals the entries that have a stream, undoing hideExtraEntries for this item. Five audio
    // streams give a count of 6, so tags 4 and 5 appear and 6 stays hidden.
    for (int tag = 4; tag <= kItems; ++tag)
        if (count > unsigned(tag))
            showItem(tag);
}

void SoundMenus::DVDChlSet(int stream) {
    if (!graph_.active())
        return;
    if (playback::DvdNavigation* dvd = graph_.dvdNavigation())
        dvd->selectAudio(stream);
}

void SoundMenus::MenuCheckedGN(int tag) {
    for (int i = 0; i < kItems; ++i) {
        const bool checked = i + 1 == tag;
        mainItems_.at(i)->setChecked(checked);
        popupItems_.at(i)->setChecked(checked);
    }
    // The tag is read back from the items, so a tag outside 1 to 6, which clears every mark, is
    // reported as 0.
    emit checkMoved(checkedTag());
}

// Reading one menu is enough, since MenuCheckedGN sets both alike.
int SoundMenus::checkedTag() const {
    for (int i = 0; i < kItems; ++i)
        if (mainItems_.at(i)->isChecked())
            return i + 1;
    return 0;
}

}  // namespace reelvista::app
