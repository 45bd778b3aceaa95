/*
 * Keeps one pair of key and tempo, shows it in two menus and passes it to the media graph. A menu
 * command goes through change(), which refuses what the playing item cannot take; setKeyTempo()
 * checks nothing and also serves the reset when an item renders. Player phases and the graph's DVD
 * chapters set the two flags that keyChanges() and tempoChanges() read, so the refusals follow
 * playback.
 */
#include "app/KeyTempoMenus.h"

#include <QAction>
#include <QMenu>

#include "app/Commands.h"
#include "app/Player.h"
#include "platform/LogCategories.h"
#include "playback/GstMediaGraph.h"

namespace reelvista::app {

using playback::KeyTempo;

namespace {

constexpr MenuEntry kKeyItems[] = {
    {"KeyUp", "升调", Command::Menu_KeyUpClick},
    {"KeyDown", "降调", Command::Menu_KeyDownClick},
    {"KeyOriginal", "原调", Command::Menu_KeyOriginalClick},
};
constexpr MenuEntry kTempoItems[] = {
    {"TempoUp", "加快节奏", Command::Menu_TempoUpClick},
    {"TempoDown", "减慢节奏", Command::Menu_TempoDownClick},
    {"TempoOriginal", "原节奏", Command::Menu_TempoOriginalClick},
};

// The prefix keeps the object names of the two menus apart: "KeyUp" becomes "MMKeyUp" in one and
// "Menu_KeyUp" in the other.
QByteArray named(const char* prefix, const char* name) {
    return QByteArray(prefix) + name;
}

}  // namespace

KeyTempoMenus::KeyTempoMenus(QMenu* playMenu, QMenu* videoPopup, Commands& commands,
                             Context context, QObject* parent)
    : QObject(parent), player_(context.player), graph_(context.graph), commands_(commands) {
    setObjectName(QStringLiteral("KeyTempoMenus"));
    commands.add(Command::Menu_KeyUpClick, [this] { change(keyTempo_.keyRaised()); });
    commands.add(Command::Menu_KeyDownClick, [this] { change(keyTempo_.keyLowered()); });
    // Only the semitones go back to 0; the tempo in force is passed on, so change() sees a key
    // change alone.
    commands.add(Command::Menu_KeyOriginalClick, [this] { change({0, keyTempo_.tempoPercent}); });
    commands.add(Command::Menu_TempoUpClick, [this] { change(keyTempo_.faster()); });
    commands.add(Command::Menu_TempoDownClick, [this] { change(keyTempo_.slower()); });
    commands.add(Command::Menu_TempoOriginalClick, [this] {
        change({keyTempo_.semitones, KeyTempo::kOwnTempo});
    });

    int menu = 0;
    for (auto [parentMenu, prefix] : {std::pair{playMenu, "MM"}, std::pair{videoPopup, "Menu_"}}) {
        QMenu* key =
            addSubmenu(parentMenu, named(prefix, "Key").constData(), QStringLiteral("音调(&K)"));
        keyInForce_.at(menu) = key->addAction(QString());
        keyInForce_.at(menu)->setObjectName(QString::fromLatin1(named(prefix, "KeyInForce")));
        // This first item displays the value in force, so it is disabled and has no command;
        // show() writes its text.
        keyInForce_.at(menu)->setEnabled(false);
        key->addSeparator();
        for (const MenuEntry& entry : kKeyItems)
            addMenuItem(key, named(prefix, entry.objectName).constData(),
                        QString::fromUtf8(entry.caption), commands.action(entry.command));

        QMenu* tempo =
            addSubmenu(parentMenu, named(prefix, "Tempo").constData(), QStringLiteral("节奏(&E)"));
        tempoInForce_.at(menu) = tempo->addAction(QString());
        tempoInForce_.at(menu)->setObjectName(QString::fromLatin1(named(prefix, "TempoInForce")));
        tempoInForce_.at(menu)->setEnabled(false);
        tempo->addSeparator();
        for (const MenuEntry& entry : kTempoItems)
            addMenuItem(tempo, named(prefix, entry.objectName).constData(),
                        QString::fromUtf8(entry.caption), commands.action(entry.command));
        ++menu;
    }
    show();

    connect(&player_, &Player::phase, this, &KeyTempoMenus::followPhase);
    // The reset bypasses change(), so it is not subject to the playing checks and does not emit
    // changed(), which is kept for the user's own changes.
    connect(&player_, &Player::itemRendering, this, [this] { setKeyTempo({}); });
    connect(&graph_, &playback::MediaGraph::dvdChapterStarted, this,
            [this](int chapter) { onMenu_ = chapter == 0; });
}

void KeyTempoMenus::followPhase(const PlayerPhase& phase) {
    using Kind = PlayerPhase::Kind;
    switch (phase.kind) {
        case Kind::ItemStarting:
            plays_ = false;
            // A DVD starts on its menu, or on what its first program plays.
            onMenu_ = false;
            break;
        case Kind::ItemStarted:
            plays_ = true;
            break;
        case Kind::ItemBroken:
        case Kind::ItemMissing:
        case Kind::ItemEnded:
        case Kind::ListEnded:
            plays_ = false;
            break;
        default:
            break;
    }
}

bool KeyTempoMenus::keyChanges() const {
    return plays_ && graph_.active() && !onMenu_;
}

bool KeyTempoMenus::tempoChanges() const {
    return keyChanges() && !player_.DvdMode() && player_.itemCapabilities().rateChanges;
}

void KeyTempoMenus::change(const KeyTempo& wanted) {
    if (wanted == keyTempo_)
        return;
    // Each half is checked only if it differs. On a DVD title, going from 0 to 1 semitone at the
    // same tempo passes, because only keyChanges() is asked; a different tempo is refused there.
    const bool keyWanted = wanted.semitones != keyTempo_.semitones;
    const bool tempoWanted = wanted.tempoPercent != keyTempo_.tempoPercent;
    if ((keyWanted && !keyChanges()) || (tempoWanted && !tempoChanges())) {
        qCDebug(lcPlayer) << "key or tempo refused: nothing plays, a menu shows, or the speed "
                             "of the item is its own";
        return;
    }
    setKeyTempo(wanted);
    emit changed(keyTempo_);
}

void KeyTempoMenus::setKeyTempo(const KeyTempo& keyTempo) {
    const bool differs = keyTempo != keyTempo_;
    keyTempo_ = keyTempo;
    // The graph gets the value even when it equals the old one; only the signal depends on a
    // difference. The signal comes last, so a listener already finds the new value in keyTempo()
    // and in the menus.
    graph_.setKeyTempo(keyTempo_);
    show();
    if (differs)
        emit inForceChanged();
}

void KeyTempoMenus::show() {
    for (QAction* item : keyInForce_)
        item->setText(playback::keyText(keyTempo_.semitones));
    for (QAction* item : tempoInForce_)
        item->setText(playback::tempoText(keyTempo_.tempoPercent));
}

}  // namespace reelvista::app
