/*
 * Makes one action for each command up front, then lets other parts give them handlers and hang
 * menu items on them. A click on a menu item is passed to the command's action, which logs the
 * handler's name and runs the handler; the enabled state travels the other way, from action to
 * item. Menus can therefore be built before or after the handlers are added.
 */
#include "app/Commands.h"

#include <QAction>
#include <QMenu>

#include "platform/LogCategories.h"

namespace reelvista::app {

Commands::Commands(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("Commands"));
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        const QString name = handlerName(Command(i));
        auto* action = new QAction(name, this);
        action->setObjectName(name);
        action->setEnabled(false);
        actions_.at(i) = action;
    }
}

QAction* Commands::add(Command command, std::function<void()> run, bool enabled) {
    const std::size_t index = std::size_t(command);
    // A second add would connect another handler beside the first, and one trigger would run both.
    Q_ASSERT(!handled_.at(index));
    handled_.at(index) = true;
    QAction* action = actions_.at(index);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, [name = handlerName(command), run = std::move(run)] {
        qCDebug(lcWindow) << "command" << name;
        run();
    });
    return action;
}

bool Commands::trigger(Command command) const {
    QAction* running = action(command);
    // Being enabled is not enough, since setEnabled can be called on an action that has no handler
    // yet.
    if (!handled_.at(std::size_t(command)) || !running->isEnabled())
        return false;
    running->trigger();
    return true;
}

void addMenuEntries(QMenu* menu, const Commands& commands, std::span<const MenuEntry> entries) {
    for (const MenuEntry& entry : entries) {
        // Tested before the command, because a separator carries Command::Count too but has no
        // name or caption to build an item from.
        if (!entry.objectName) {
            menu->addSeparator();
            continue;
        }
        // Count is one past the last index of the actions, so asking for its action would throw.
        if (entry.command == Command::Count) {
            QAction* item = menu->addAction(QString::fromUtf8(entry.caption));
            item->setObjectName(QString::fromLatin1(entry.objectName));
            item->setEnabled(false);
            continue;
        }
        addMenuItem(menu, entry.objectName, QString::fromUtf8(entry.caption),
                    commands.action(entry.command));
    }
}

QAction* addMenuItem(QMenu* menu, const char* objectName, const QString& caption,
                     QAction* command) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(objectName));
    item->setEnabled(command->isEnabled());
    QObject::connect(item, &QAction::triggered, command, [command] { command->trigger(); });
    // Without this the item would keep the enabled state it had when the menu was built.
    QObject::connect(command, &QAction::enabledChanged, item, &QAction::setEnabled);
    return item;
}

QMenu* addSubmenu(QMenu* menu, const char* objectName, const QString& caption) {
    QMenu* submenu = menu->addMenu(caption);
    submenu->setObjectName(QString::fromLatin1(objectName));
    submenu->menuAction()->setObjectName(QString::fromLatin1(objectName));
    return submenu;
}

}  // namespace reelvista::app
