#pragma once

#include <QObject>

#include <array>
#include <functional>
#include <span>

#include "app/Command.h"

class QAction;
class QMenu;

namespace reelvista::app {

// Every command the menus, buttons and keys can run: one action per command, made at once and
// named after its handler ("Btn_PlayClick"). A command runs once a part has given it its
// handler; until then its action is disabled. Menu items are separate actions with their own
// names and captions that run the command and follow its enabled state.
class Commands : public QObject {
    Q_OBJECT
  public:
    explicit Commands(QObject* parent = nullptr);

    // Gives the command its handler, once; returns its action.
    QAction* add(Command command, std::function<void()> run, bool enabled = true);
    // The command's action; never null.
    QAction* action(Command command) const { return actions_.at(std::size_t(command)); }
    // Runs the command when it has a handler and is enabled; false otherwise.
    bool trigger(Command command) const;

  private:
    std::array<QAction*, kCommandCount> actions_{};
    std::array<bool, kCommandCount> handled_{};
};

// One item of a menu's table: its object name, its caption and the command it runs. An entry
// without a name is a separator; one with Command::Count is a disabled item of a feature
// that has no command.
struct MenuEntry {
    const char* objectName;
    const char* caption;
    Command command;
};
inline constexpr MenuEntry kMenuSeparator{nullptr, nullptr, Command::Count};

// Adds the table's items to the menu, in order.
void addMenuEntries(QMenu* menu, const Commands& commands, std::span<const MenuEntry> entries);

// A menu item named objectName with the caption, running the command.
QAction* addMenuItem(QMenu* menu, const char* objectName, const QString& caption, QAction* command);
QMenu* addSubmenu(QMenu* menu, const char* objectName, const QString& caption);

template <typename Object>
Object* named(Object* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

}  // namespace reelvista::app
