#pragma once

#include <QLatin1String>

#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

namespace reelvista::app {

// Every command of the window, each named after the handler that carries it out. Menus,
// buttons, keys and the desktop's media controls run a command by its value; a name exists
// only for the action's object name and the log.
enum class Command {
    // file
    Menu_OpenfileClick,
    Menu_OpenDVDClick,
    Menu_MoviedatabaseClick,
    MMenuPropertiesClick,
    MMenuRemoteClick,
    Menu_PhoneRequestsClick,
    Menu_PhoneWindowClick,
    MMExit1Click,
    // the playing item
    Btn_PlayClick,
    MMStopClick,
    Menu_DVD_PauseClick,
    Btn_FastplayClick,
    Btn_LowplayClick,
    // sound
    MenuStream1Click,
    MenuStream2Click,
    MenuStream3Click,
    // key and tempo, and what each song remembers
    Menu_KeyUpClick,
    Menu_KeyDownClick,
    Menu_KeyOriginalClick,
    Menu_TempoUpClick,
    Menu_TempoDownClick,
    Menu_TempoOriginalClick,
    Menu_RememberSongsClick,
    // DVD
    Menu_DVDRootClick,
    Menu_Next_ChapterClick,
    Menu_Previous_ChapterClick,
    Menu_Fast_ForwardClick,
    Menu_RewindClick,
    // library tree and play list
    TreeView_listDblClick,
    Menu_AddListClick,
    Menu_PlayNextClick,
    Menu_listClick,
    Menu_RemoveClick,
    Menu_ClearClick,
    MenuUPClick,
    MenuDownClick,
    epGrid_ListDblClick,
    Menu_PlayNextlistClick,
    Edit_SearchFocus,
    // video
    VideoBoxDblClick,
    Menu_FullscrClick,
    Menu_Fullscr_ReClick,
    MMenutoTVClick,
    // help
    MMenu_HelpClick,
    MMenu_HomePageClick,
    MMenu_AboutClick,

    Count
};

inline constexpr std::size_t kCommandCount = std::size_t(Command::Count);

// The handler's name of each command, in the order of the enumeration.
inline constexpr std::array<const char*, kCommandCount> kCommandNames = {
    "Menu_OpenfileClick",
    "Menu_OpenDVDClick",
    "Menu_MoviedatabaseClick",
    "MMenuPropertiesClick",
    "MMenuRemoteClick",
    "Menu_PhoneRequestsClick",
    "Menu_PhoneWindowClick",
    "MMExit1Click",
    "Btn_PlayClick",
    "MMStopClick",
    "Menu_DVD_PauseClick",
    "Btn_FastplayClick",
    "Btn_LowplayClick",
    "MenuStream1Click",
    "MenuStream2Click",
    "MenuStream3Click",
    "Menu_KeyUpClick",
    "Menu_KeyDownClick",
    "Menu_KeyOriginalClick",
    "Menu_TempoUpClick",
    "Menu_TempoDownClick",
    "Menu_TempoOriginalClick",
    "Menu_RememberSongsClick",
    "Menu_DVDRootClick",
    "Menu_Next_ChapterClick",
    "Menu_Previous_ChapterClick",
    "Menu_Fast_ForwardClick",
    "Menu_RewindClick",
    "TreeView_listDblClick",
    "Menu_AddListClick",
    "Menu_PlayNextClick",
    "Menu_listClick",
    "Menu_RemoveClick",
    "Menu_ClearClick",
    "MenuUPClick",
    "MenuDownClick",
    "epGrid_ListDblClick",
    "Menu_PlayNextlistClick",
    "Edit_SearchFocus",
    "VideoBoxDblClick",
    "Menu_FullscrClick",
    "Menu_Fullscr_ReClick",
    "MMenutoTVClick",
    "MMenu_HelpClick",
    "MMenu_HomePageClick",
    "MMenu_AboutClick",
};

inline QLatin1String handlerName(Command command) {
    return QLatin1String(kCommandNames.at(std::size_t(command)));
}

// The command of a handler's name, for text that names one (a test probe's orders).
inline std::optional<Command> commandNamed(QStringView name) {
    for (std::size_t i = 0; i < kCommandCount; ++i)
        if (name == QLatin1String(kCommandNames.at(i)))
            return Command(i);
    return std::nullopt;
}

// The sound item command of tags 1 to 3.
inline Command soundItemCommand(int tag) {
    return Command(int(Command::MenuStream1Click) + tag - 1);
}

}  // namespace reelvista::app
