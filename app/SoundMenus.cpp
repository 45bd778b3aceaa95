#include "app/SoundMenus.h"

#include <QAction>
#include <QMenu>

#include "app/Commands.h"

namespace reelvista::app {

namespace {

constexpr int kVisibleAtStart = 3;

void fill(QMenu* menu, const char* prefix, std::array<QAction*, SoundMenus::kItems>& items) {
    for (int tag = 1; tag <= SoundMenus::kItems; ++tag) {
        const QByteArray name = QByteArray(prefix) + QByteArray::number(tag);
        QAction* item = addDisabledItem(menu, name.constData(),
                                        QStringLiteral("Stream %1").arg(tag, 2, 10, QChar(u'0')));
        item->setData(tag);
        item->setCheckable(true);
        item->setVisible(tag <= kVisibleAtStart);
        items.at(tag - 1) = item;
    }
    // The stream choice comes with the examination of the files; until then it stays shut.
    menu->menuAction()->setEnabled(false);
}

}  // namespace

SoundMenus::SoundMenus(QMenu* playMenu, QMenu* videoPopup, QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("SoundMenus"));
    fill(addSubmenu(playMenu, "MMVKaraoke", QStringLiteral("声音(&A)")), "MMenuStream", mainItems_);
    fill(addSubmenu(videoPopup, "Menu_ktvaudio", QStringLiteral("声音")), "MenuStream",
         popupItems_);
}

void SoundMenus::hideExtraEntries() {
    for (int i = kVisibleAtStart; i < kItems; ++i) {
        mainItems_.at(i)->setVisible(false);
        popupItems_.at(i)->setVisible(false);
    }
}

}  // namespace reelvista::app
