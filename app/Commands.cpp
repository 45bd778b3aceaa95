#include "app/Commands.h"

#include <QAction>
#include <QMenu>

#include "platform/LogCategories.h"

namespace reelvista::app {

Commands::Commands(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("Commands"));
}

QAction* Commands::add(const QString& handler, std::function<void()> run, bool enabled) {
    Q_ASSERT(!commands_.contains(handler));
    auto* action = new QAction(handler, this);
    action->setObjectName(handler);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, [handler, run = std::move(run)] {
        qCDebug(lcWindow) << "command" << handler;
        run();
    });
    commands_.insert(handler, action);
    return action;
}

bool Commands::trigger(const QString& handler) const {
    QAction* command = find(handler);
    if (!command || !command->isEnabled())
        return false;
    command->trigger();
    return true;
}

QAction* addMenuItem(QMenu* menu, const char* objectName, const QString& caption,
                     QAction* command) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(objectName));
    item->setEnabled(command->isEnabled());
    QObject::connect(item, &QAction::triggered, command, [command] { command->trigger(); });
    QObject::connect(command, &QAction::enabledChanged, item, &QAction::setEnabled);
    return item;
}

QAction* addDisabledItem(QMenu* menu, const char* objectName, const QString& caption) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(objectName));
    item->setEnabled(false);
    return item;
}

QMenu* addSubmenu(QMenu* menu, const char* objectName, const QString& caption) {
    QMenu* submenu = menu->addMenu(caption);
    submenu->setObjectName(QString::fromLatin1(objectName));
    submenu->menuAction()->setObjectName(QString::fromLatin1(objectName));
    return submenu;
}

}  // namespace reelvista::app
