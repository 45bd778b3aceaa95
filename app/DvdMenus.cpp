/*
 * Builds the DVD entries of the file menu, the play menu and the video pop-up, and keeps them in
 * step with the disc that is playing. The constructor registers the commands and listens to the
 * graph and the player; the menus are filled afterwards by the add methods, and the pop-up's items
 * must exist before a DVD renders. Each chapter start reads the disc's streams into the pop-up's
 * items, and opening the play menu copies them across. A chosen file or disc becomes a row of the
 * play list, which the player then starts.
 */
#include "app/DvdMenus.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>

#include "app/Commands.h"
#include "app/Player.h"
#include "library/PlayList.h"
#include "platform/DialogFolder.h"
#include "platform/OpticalDrives.h"
#include "platform/ProgramPaths.h"
#include "playback/MediaGraph.h"
#include "playback/VideoWindow.h"
#include "playback/core/DvdNavigation.h"
#include "playback/dvd/StreamCaptions.h"

namespace reelvista::app {

namespace {

// One row serves both menus: the two object names differ, while caption and command are shared.
struct NavigationItem {
    const char* mainName;
    const char* popupName;
    const char* caption;
    Command command;
};

// The table also decides which commands PopupMenu_DVDPopup switches on and off. A new row needs a
// handler in registerCommands as well, or its item would be enabled and do nothing.
constexpr NavigationItem kNavigation[] = {
    {"MMDVD_ROOT", "Menu_DVDRoot", "DVD 菜单(根)", Command::Menu_DVDRootClick},
    {"MMDVD_next", "Menu_Next_Chapter", "下一章节", Command::Menu_Next_ChapterClick},
    {"MMDVD_Previous", "Menu_Previous_Chapter", "上一章节", Command::Menu_Previous_ChapterClick},
    {"MMDVD_Fast", "Menu_Fast_Forward", "快进", Command::Menu_Fast_ForwardClick},
    {"MMDVD_Rewind", "Menu_Rewind", "回卷", Command::Menu_RewindClick},
};

// setChecked does not emit triggered, so changing the marks here never runs the click handlers
// that select a stream.
void setAllChecked(auto& items, bool checked) {
    for (QAction* item : items)
        item->setChecked(checked);
}

}  // namespace

DvdMenus::DvdMenus(Context context)
    : QObject(context.window),
      window_(context.window),
      commands_(context.commands),
      player_(context.player),
      graph_(context.graph),
      list_(std::move(context.list)),
      videoBox_(context.videoBox),
      drives_(std::move(context.drives)) {
    setObjectName(QStringLiteral("DvdMenus"));
    // Runs once per Commands object, since add accepts one handler for each command.
    registerCommands();
    connect(&graph_, &playback::MediaGraph::dvdChapterStarted, this,
            &DvdMenus::MsPlayer1DVDChapterStart);
    // Before a DVD renders, its language items wait for its first chapter; after each start
    // the DVD items follow whether a DVD plays.
    connect(&player_, &Player::itemRendering, this, [this](const ItemRendering& rendering) {
        if (rendering.capabilities.dvdNavigation)
            hideDvdEntries();
    });
    // A broken item counts as well as a started one, so the DVD items do not keep the state of the
    // item before it.
    connect(&player_, &Player::phase, this, [this](const PlayerPhase& phase) {
        if (phase.kind == PlayerPhase::Kind::ItemStarted ||
            phase.kind == PlayerPhase::Kind::ItemBroken)
            PopupMenu_DVDPopup(phase.dvd);
    });
    // The pointer handlers are connected only when there is a video box, which is why they use
    // videoBox_ without testing it.
    if (videoBox_) {
        connect(videoBox_, &playback::VideoWindow::pointerMoved, this,
                &DvdMenus::VideoBoxMouseMove);
        connect(videoBox_, &playback::VideoWindow::pointerReleased, this,
                &DvdMenus::VideoBoxMouseUp);
    }
}

void DvdMenus::registerCommands() {
    // Wraps an action so that the navigation is looked up at each run, not when the command is
    // registered. With no DVD navigation or an inactive graph, the command does nothing.
    auto withDvd = [this](auto action) {
        return [this, action] {
            if (playback::DvdNavigation* dvd = graph_.dvdNavigation(); dvd && graph_.active())
                action(*dvd);
        };
    };
    commands_.add(Command::Menu_OpenDVDClick, [this] { Menu_OpenDVDClick(); });
    // The five navigation commands start disabled; PopupMenu_DVDPopup enables them once a DVD
    // plays.
    commands_.add(Command::Menu_DVDRootClick,
                  withDvd([](playback::DvdNavigation& dvd) { dvd.showRootMenu(); }), false);
    commands_.add(Command::Menu_Next_ChapterClick,
                  withDvd([](playback::DvdNavigation& dvd) { dvd.nextChapter(); }), false);
    commands_.add(Command::Menu_Previous_ChapterClick,
                  withDvd([](playback::DvdNavigation& dvd) { dvd.previousChapter(); }), false);
    commands_.add(Command::Menu_Fast_ForwardClick,
                  withDvd([](playback::DvdNavigation& dvd) { dvd.fastForward(); }), false);
    commands_.add(Command::Menu_RewindClick,
                  withDvd([](playback::DvdNavigation& dvd) { dvd.fastBackward(); }), false);
}

void DvdMenus::addOpenItems(QMenu* fileMenu) {
    addMenuItem(fileMenu, "Menu_OpenDVD", QStringLiteral("打开&DVD..."),
                commands_.action(Command::Menu_OpenDVDClick));
    QMenu* disc = addSubmenu(fileMenu, "MMenuOpenDisc", QStringLiteral("打开光盘(&C)"));
    // Names count from 1 and the array from 0: DVDROM1 is discItems_[0] and DVDROM4 is
    // discItems_[3].
    for (int drive = 1; drive <= int(discItems_.size()); ++drive) {
        QAction* item = disc->addAction(QStringLiteral("DVDROM%1").arg(drive));
        item->setObjectName(QStringLiteral("MMenucdrom%1").arg(drive));
        // The item itself is captured, because its root folder and caption are filled in later,
        // each time the disc menu opens.
        connect(item, &QAction::triggered, this, [this, item] { MMenucdrom1Click(item); });
        discItems_.at(drive - 1) = item;
    }
    noDrive_ = disc->addAction(QStringLiteral("(没有光驱)"));
    noDrive_->setObjectName(QStringLiteral("MMenuNoDrive"));
    noDrive_->setEnabled(false);
    noDrive_->setVisible(false);
    connect(disc, &QMenu::aboutToShow, this, &DvdMenus::MMenuOpenDiscBeforeDropDown);
}

void DvdMenus::addNavigation(QMenu* menu, bool popup) {
    for (const NavigationItem& item : kNavigation)
        addMenuItem(menu, popup ? item.popupName : item.mainName, QString::fromUtf8(item.caption),
                    commands_.action(item.command));
}

// Fills one set of language items, hidden and with placeholder captions until a chapter start
// supplies the real ones. The handlers receive a tag counted from 0, while the names count from 1.
void DvdMenus::addLanguageItems(QMenu* menu, bool popup, LanguageItems& items) {
    items.audioMenu =
        addSubmenu(menu, popup ? "Menu_DVDAudio" : "MMDVD_Audio", QStringLiteral("声音语言"));
    items.subtitleMenu =
        addSubmenu(menu, popup ? "Menu_Subtitle" : "MMDVD_Subtitle", QStringLiteral("字幕语言"));
    // Keeps the object names of the two sets apart: tag 0 is Menu_Audio_Track1 in the pop-up and
    // MMenu_Audio_Track1 in the play menu.
    const QString prefix = popup ? QString() : QStringLiteral("M");
    for (int tag = 0; tag < kAudioItems; ++tag) {
        const QString name = prefix + QStringLiteral("Menu_Audio_Track%1").arg(tag + 1);
        QAction* item = items.audioMenu->addAction(name);
        item->setObjectName(name);
        item->setData(tag);
        item->setCheckable(true);
        item->setVisible(false);
        connect(item, &QAction::triggered, this, [this, tag] { Menu_Audio_Track1Click(tag); });
        items.audio.at(tag) = item;
    }
    const QString offName = prefix + QStringLiteral("Menu_Subtitle_Track32");
    items.subtitlesOff = items.subtitleMenu->addAction(QStringLiteral("Subtitle Off"));
    items.subtitlesOff->setObjectName(offName);
    items.subtitlesOff->setData(0);
    items.subtitlesOff->setCheckable(true);
    connect(items.subtitlesOff, &QAction::triggered, this, &DvdMenus::Menu_Subtitle_Track32Click);
    items.subtitleMenu->addSeparator();
    for (int tag = 0; tag < kSubtitleItems; ++tag) {
        const QString name = prefix + QStringLiteral("Menu_Subtitle_Track%1").arg(tag + 1);
        QAction* item = items.subtitleMenu->addAction(name);
        item->setObjectName(name);
        item->setData(tag);
        item->setCheckable(true);
        item->setVisible(false);
        connect(item, &QAction::triggered, this, [this, tag] { Menu_Subtitle_Track1Click(tag); });
        items.subtitles.at(tag) = item;
    }
    // The submenus stay closed to the user until PopupMenu_DVDPopup(true), so "Subtitle Off",
    // which is never hidden, cannot be reached before then.
    items.audioMenu->menuAction()->setEnabled(false);
    items.subtitleMenu->menuAction()->setEnabled(false);
}

void DvdMenus::addPlayMenuItems(QMenu* playMenu) {
    addNavigation(playMenu, false);
    addLanguageItems(playMenu, false, main_);
    connect(playMenu, &QMenu::aboutToShow, this, &DvdMenus::Play1BeforeDropDown);
}

void DvdMenus::addPopupItems(QMenu* videoPopup) {
    addNavigation(videoPopup, true);
    addLanguageItems(videoPopup, true, popup_);
    // The mode is asked of the player at each opening, so the pop-up is right even if no phase
    // signal came since the last change.
    connect(videoPopup, &QMenu::aboutToShow, this,
            [this] { PopupMenu_DVDPopup(player_.DvdMode()); });
}

// Only the pop-up's items are hidden. The play menu takes over their visibility in
// Play1BeforeDropDown.
void DvdMenus::hideDvdEntries() {
    for (QAction* item : popup_.audio)
        item->setVisible(false);
    for (QAction* item : popup_.subtitles)
        item->setVisible(false);
}

void DvdMenus::PopupMenu_DVDPopup(bool dvdMode) {
    // Enabling the command's action is enough for both menus, as their items follow it through
    // enabledChanged.
    for (const NavigationItem& item : kNavigation)
        commands_.action(item.command)->setEnabled(dvdMode);
    for (const LanguageItems* items : {&popup_, &main_}) {
        // A phase can arrive before either menu has been built, and its submenu pointers are still
        // null then.
        if (items->audioMenu)
            items->audioMenu->menuAction()->setEnabled(dvdMode);
        if (items->subtitleMenu)
            items->subtitleMenu->menuAction()->setEnabled(dvdMode);
    }
}

void DvdMenus::MsPlayer1DVDChapterStart(int chapter) {
    if (chapter == 0)
        return;  // a menu of the disc: the items of its last title stay
    // Hidden before the graph is tested, so items of an earlier title do not stay visible when
    // there is no active DVD to read from.
    hideDvdEntries();
    playback::DvdNavigation* dvd = graph_.dvdNavigation();
    if (!graph_.active() || !dvd)
        return;
    const QList<playback::DvdStreamInfo> audio = dvd->audioStreams();
    // Streams beyond the eighth get no item. With three streams, items 0 to 2 are captioned and
    // shown and items 3 to 7 stay hidden.
    for (int i = 0; i < kAudioItems && i < audio.size(); ++i) {
        popup_.audio.at(i)->setText(playback::dvd::audioCaption(audio.at(i)));
        popup_.audio.at(i)->setVisible(true);
    }
    const QList<playback::DvdStreamInfo> subtitles = dvd->subtitleStreams();
    for (int i = 0; i < kSubtitleItems && i < subtitles.size(); ++i) {
        popup_.subtitles.at(i)->setText(playback::dvd::languageName(subtitles.at(i).language));
        popup_.subtitles.at(i)->setVisible(true);
    }
    setAllChecked(popup_.audio, false);
    const int audioNow = dvd->currentAudio();
    // A current stream that is negative or has no item leaves every audio item unmarked; at()
    // would throw for such an index. If stream 1 is current, the second item gets the mark.
    if (audioNow >= 0 && audioNow < kAudioItems)
        popup_.audio.at(audioNow)->setChecked(true);
    setAllChecked(popup_.subtitles, false);
    popup_.subtitlesOff->setChecked(false);
    const int subtitleNow = dvd->currentSubtitle();
    if (subtitleNow >= 0 && subtitleNow < kSubtitleItems)
        popup_.subtitles.at(subtitleNow)->setChecked(true);
    if (!dvd->subtitlesOn()) {
        // The disc shows none: only the marks follow, the disc's own choice stays in force.
        setAllChecked(popup_.subtitles, false);
        popup_.subtitlesOff->setChecked(true);
    }
    // Reached only for a numbered chapter of an active DVD, so a disc menu does not replace the
    // length the player holds.
    player_.setDvdTitleLength(dvd->titleLengthMs());
}

void DvdMenus::copyAudioChecks() {
    for (int i = 0; i < kAudioItems; ++i)
        main_.audio.at(i)->setChecked(popup_.audio.at(i)->isChecked());
}

void DvdMenus::copySubtitleChecks() {
    for (int i = 0; i < kSubtitleItems; ++i)
        main_.subtitles.at(i)->setChecked(popup_.subtitles.at(i)->isChecked());
}

void DvdMenus::Menu_Audio_Track1Click(int tag) {
    playback::DvdNavigation* dvd = graph_.dvdNavigation();
    if (!graph_.active() || !dvd)
        return;
    dvd->selectAudio(tag);
    setAllChecked(popup_.audio, false);
    setAllChecked(main_.audio, false);
    // Needed although the user has just clicked: a click toggles a checkable action, so choosing
    // the marked item again would otherwise leave it unmarked.
    popup_.audio.at(tag)->setChecked(true);
    copyAudioChecks();
}

void DvdMenus::Menu_Subtitle_Track1Click(int tag) {
    playback::DvdNavigation* dvd = graph_.dvdNavigation();
    if (!graph_.active() || !dvd)
        return;
    dvd->selectSubtitle(tag);
    // "Subtitle Off" is cleared in both menus here, because copySubtitleChecks copies the numbered
    // items alone.
    for (LanguageItems* items : {&popup_, &main_}) {
        setAllChecked(items->subtitles, false);
        items->subtitlesOff->setChecked(false);
    }
    popup_.subtitles.at(tag)->setChecked(true);
    copySubtitleChecks();
}

void DvdMenus::Menu_Subtitle_Track32Click() {
    if (playback::DvdNavigation* dvd = graph_.dvdNavigation(); dvd && graph_.active())
        dvd->setSubtitlesOn(false);
    // The marks change in the pop-up only; the play menu picks them up, "Subtitle Off" included,
    // when it next opens.
    setAllChecked(popup_.subtitles, false);
    popup_.subtitlesOff->setChecked(true);
}

// Copies visibility, captions and marks from the pop-up's items just before the play menu shows,
// so chapter starts need to update one set only. Both sets must have been built, as the item
// pointers are used without a test.
void DvdMenus::Play1BeforeDropDown() {
    for (int i = 0; i < kSubtitleItems; ++i)
        main_.subtitles.at(i)->setVisible(popup_.subtitles.at(i)->isVisible());
    for (int i = 0; i < kAudioItems; ++i)
        main_.audio.at(i)->setVisible(popup_.audio.at(i)->isVisible());
    main_.subtitlesOff->setChecked(popup_.subtitlesOff->isChecked());
    for (int i = 0; i < kSubtitleItems; ++i)
        main_.subtitles.at(i)->setText(popup_.subtitles.at(i)->text());
    for (int i = 0; i < kAudioItems; ++i)
        main_.audio.at(i)->setText(popup_.audio.at(i)->text());
    copyAudioChecks();
    copySubtitleChecks();
}

void DvdMenus::Menu_OpenDVDClick() {
    // openDialog_ becomes null by itself once the closed dialog is deleted, so this blocks a
    // second dialog only while the first one exists.
    if (openDialog_)
        return;
    const QString settingsFolder = platform::programPaths().settingsFolder;
    auto* dialog = new QFileDialog(window_, QStringLiteral("打开 DVD"),
                                   platform::lastDialogFolder(settingsFolder),
                                   QStringLiteral("DVD (VIDEO_TS.IFO)"));
    dialog->setObjectName(QStringLiteral("OpenDVDDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    openDialog_ = dialog;
    connect(dialog, &QFileDialog::fileSelected, this, [this, settingsFolder](const QString& file) {
        if (file.isEmpty())
            return;
        platform::rememberDialogFolder(settingsFolder, file);
        list_.ADDtoList(QDir::toNativeSeparators(file) + QStringLiteral("\r\n"), true);
        // nextListRow is one past the last row: if it is 4 after the addition, the new file is row
        // 3. A value below 2 would give row 0 or less, and nothing is started.
        const int row = list_.list.nextListRow() - 1;
        if (list_.list.nextListRow() < 2)
            return;
        player_.StartPlayRow(row, Player::StartPrelude::StopGraph);
    });
    // open returns at once and the choice arrives later through fileSelected, hence the settings
    // folder is captured by value.
    dialog->open();
}

void DvdMenus::MMenuOpenDiscBeforeDropDown() {
    // All items are hidden first, so a drive that has gone since the last opening does not linger.
    // With two drives, items 0 and 1 come back and 2 and 3 stay hidden; drives after the fourth
    // are not listed.
    for (QAction* item : discItems_)
        item->setVisible(false);
    const QList<platform::OpticalDrive> drives = drives_();
    for (int i = 0; i < int(discItems_.size()) && i < drives.size(); ++i) {
        discItems_.at(i)->setText(platform::discCaption(drives.at(i)));
        // The root is kept on the item for MMenucdrom1Click, which looks for the disc's start file
        // only when the item is clicked.
        discItems_.at(i)->setData(drives.at(i).root);
        discItems_.at(i)->setVisible(true);
    }
    noDrive_->setVisible(drives.isEmpty());
}

void DvdMenus::MMenucdrom1Click(QAction* item) {
    const QString start = platform::discStartFile(item->data().toString());
    if (start.isEmpty())
        return;  // no disc, or one with neither a DVD nor a Blu-ray playlist
    list_.ADDtoList(start, true);
    const int row = list_.list.nextListRow() - 1;
    // The row is titled with the drive's caption before GQList_TB2 copies the list for the player,
    // so the copy is taken with the title in place.
    list_.list.setTitle(row, item->text());
    list_.GQList_TB2();
    if (list_.list.nextListRow() > 1)
        player_.StartPlayRow(row, Player::StartPrelude::StopGraph);
}

void DvdMenus::VideoBoxMouseMove(QPoint at) {
    // The position is passed with the box's present size, read at each event because the box can
    // be resized between them.
    if (playback::DvdNavigation* dvd = graph_.dvdNavigation(); dvd && graph_.active())
        dvd->pointerMoved(at, videoBox_->size());
}

void DvdMenus::VideoBoxMouseUp(QPoint at) {
    if (playback::DvdNavigation* dvd = graph_.dvdNavigation(); dvd && graph_.active())
        dvd->pointerClicked(at, videoBox_->size());
}

}  // namespace reelvista::app
