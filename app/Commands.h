#pragma once

#include <QHash>
#include <QObject>

#include <functional>

class QAction;
class QMenu;

namespace reelvista::app {

// Every command the menus and keys can run, each one action registered once under the
// name of its handler ("Btn_PlayClick"). Menu items are separate actions with their own
// names and captions that run the command and follow its enabled state, so one command
// serves both of its menus and, later, a key.
class Commands : public QObject {
    Q_OBJECT
  public:
    explicit Commands(QObject* parent = nullptr);

    QAction* add(const QString& handler, std::function<void()> run, bool enabled = true);
    QAction* find(const QString& handler) const { return commands_.value(handler); }
    // Runs the command when it exists and is enabled; false otherwise.
    bool trigger(const QString& handler) const;

  private:
    QHash<QString, QAction*> commands_;
};

// A menu item named objectName with the caption, running the command.
QAction* addMenuItem(QMenu* menu, const char* objectName, const QString& caption, QAction* command);
// A menu item of a feature that has no command yet: shown, but disabled.
QAction* addDisabledItem(QMenu* menu, const char* objectName, const QString& caption);
QMenu* addSubmenu(QMenu* menu, const char* objectName, const QString& caption);

template <typename Object>
Object* named(Object* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

}  // namespace reelvista::app
