// The window's commands: one action per command named after its handler, the keys' requests
// mapped onto them, and a menu table's items.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <set>

#include "app/Commands.h"
#include "app/RemoteControl.h"

using reelvista::app::Command;
using reelvista::app::Commands;
using reelvista::app::MenuEntry;
using reelvista::app::RemoteControl;
using reelvista::keys::GridCommand;
using reelvista::keys::KeyAction;
using reelvista::keys::KeyCommand;

namespace {

// Walks every value from 0 up to kCommandCount, so a command added to the enum is covered without
// a change here. The cast relies on the values having no gaps.
TEST(CommandTable, EveryCommandHasOneActionNamedAfterItsHandler) {
    Commands commands;
    std::set<QString> names;
    for (std::size_t i = 0; i < reelvista::app::kCommandCount; ++i) {
        const Command command = Command(i);
        QAction* action = commands.action(command);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->objectName(), reelvista::app::handlerName(command));
        EXPECT_FALSE(action->isEnabled()) << "no handler yet";
        // Without a handler trigger() reports false, so a caller can tell that nothing ran.
        EXPECT_FALSE(commands.trigger(command));
        // commandNamed() must undo handlerName() for each command, which also fails if two
        // commands share a name.
        EXPECT_EQ(reelvista::app::commandNamed(action->objectName()), command);
        names.insert(action->objectName());
    }
    EXPECT_EQ(names.size(), reelvista::app::kCommandCount) << "names are unique";
    // The name lacks one letter of Btn_PlayClick: the lookup takes exact names and answers a near
    // miss with an empty optional.
    EXPECT_FALSE(reelvista::app::commandNamed(u"Btn_PlayClik").has_value());
}

TEST(CommandTable, AMenuTableMakesItsItemsAndTheyRunTheirCommands) {
    Commands commands;
    int plays = 0;
    commands.add(Command::Btn_PlayClick, [&] { ++plays; });
    // Command::Count serves as "no command" in a table. Such an entry still gets its item, but a
    // disabled one.
    static constexpr MenuEntry kTable[] = {
        {"MMPlay", "播放/暂停(&P)", Command::Btn_PlayClick},
        reelvista::app::kMenuSeparator,
        {"MMStop", "停止(&S)", Command::MMStopClick},
        {"MMDesktop", "视频显示到桌面(&D)", Command::Count},
    };
    QMenu menu;
    reelvista::app::addMenuEntries(&menu, commands, kTable);
    const QList<QAction*> items = menu.actions();
    // The separator is an action too, so four entries make four actions and the indexes below
    // match the table's rows.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral("播放/暂停(&P)"));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_FALSE(items[2]->isEnabled()) << "the stop command has no handler yet";
    EXPECT_FALSE(items[3]->isEnabled()) << "a feature without a command";
    items[0]->trigger();
    EXPECT_EQ(plays, 1);
    // A handler may be added after the menu was built; the item is enabled then, so menus and
    // handlers can be set up in either order.
    commands.add(Command::MMStopClick, [] {});
    EXPECT_TRUE(items[2]->isEnabled()) << "the item follows its command";
}

TEST(CommandTable, KeysRunTheirWindowCommands) {
    // For KaraokeChannel the second field is the channel: 2 gives MenuStream2Click, while 0 gives
    // no command. An empty optional means that the key runs no window command.
    const std::pair<KeyAction, std::optional<Command>> cases[] = {
        {{KeyCommand::FullScreen, 0, {}, 0}, Command::VideoBoxDblClick},
        {{KeyCommand::ExitProgram, 0, {}, 0}, Command::MMExit1Click},
        {{KeyCommand::PlayPause, 0, {}, 0}, Command::Btn_PlayClick},
        {{KeyCommand::Stop, 0, {}, 0}, Command::MMStopClick},
        {{KeyCommand::SlowPlay, 0, {}, 0}, Command::Btn_LowplayClick},
        {{KeyCommand::FastPlay, 0, {}, 0}, Command::Btn_FastplayClick},
        {{KeyCommand::PlayList, 0, {}, 0}, Command::Menu_listClick},
        {{KeyCommand::Help, 0, {}, 0}, Command::MMenu_HelpClick},
        {{KeyCommand::Search, 0, {}, 0}, Command::Edit_SearchFocus},
        {{KeyCommand::KaraokeChannel, 2, {}, 0}, Command::MenuStream2Click},
        {{KeyCommand::KaraokeChannel, 3, {}, 0}, Command::MenuStream3Click},
        {{KeyCommand::KaraokeChannel, 1, {}, 0}, Command::MenuStream1Click},
        {{KeyCommand::KaraokeChannel, 0, {}, 0}, std::nullopt},  // no channel letter yet
        {{KeyCommand::VolumeUp, 0, {}, 0}, std::nullopt},        // the bar moves instead
        {{KeyCommand::None, 0, {}, 0}, std::nullopt},
    };
    // All rows are compared on one source line, so the key command's number is added to tell which
    // row failed.
    for (const auto& [action, command] : cases)
        EXPECT_EQ(RemoteControl::commandOf(action), command) << int(action.command);
    // Grid keys go through an overload of their own, and None again gives an empty optional.
    EXPECT_EQ(RemoteControl::commandOf(GridCommand::MoveUp), Command::MenuUPClick);
    EXPECT_EQ(RemoteControl::commandOf(GridCommand::MoveDown), Command::MenuDownClick);
    EXPECT_EQ(RemoteControl::commandOf(GridCommand::Remove), Command::Menu_RemoveClick);
    EXPECT_EQ(RemoteControl::commandOf(GridCommand::None), std::nullopt);
}

}  // namespace
