#include "app/DvdMenus.h"

#include <QAction>
#include <QMenu>

#include "app/Commands.h"

namespace reelvista::app {

namespace {

struct NavigationItem {
    const char* mainName;
    const char* popupName;
    const char* caption;
};

// DVD folders and discs do not play yet, so their items stay disabled.
constexpr NavigationItem kNavigation[] = {
    {"MMDVD_ROOT", "Menu_DVDRoot", "DVD 菜单(根)"},
    {"MMDVD_next", "Menu_Next_Chapter", "下一章节"},
    {"MMDVD_Previous", "Menu_Previous_Chapter", "上一章节"},
    {"MMDVD_Fast", "Menu_Fast_Forward", "快进"},
    {"MMDVD_Rewind", "Menu_Rewind", "回卷"},
};

void addLanguageMenus(QMenu* menu, const char* audioName, const char* subtitleName) {
    addSubmenu(menu, audioName, QStringLiteral("声音语言"))->menuAction()->setEnabled(false);
    addSubmenu(menu, subtitleName, QStringLiteral("字幕语言"))->menuAction()->setEnabled(false);
}

}  // namespace

DvdMenus::DvdMenus(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("DvdMenus"));
}

void DvdMenus::addOpenItems(QMenu* fileMenu) {
    addDisabledItem(fileMenu, "Menu_OpenDVD", QStringLiteral("打开&DVD..."));
    QMenu* disc = addSubmenu(fileMenu, "MMenuOpenDisc", QStringLiteral("打开光盘(&C)"));
    for (int drive = 1; drive <= 4; ++drive)
        addDisabledItem(disc, qPrintable(QStringLiteral("MMenucdrom%1").arg(drive)),
                        QStringLiteral("DVDROM%1").arg(drive));
    disc->menuAction()->setEnabled(false);
}

void DvdMenus::addPlayMenuItems(QMenu* playMenu) {
    for (const NavigationItem& item : kNavigation)
        addDisabledItem(playMenu, item.mainName, QString::fromUtf8(item.caption));
    addLanguageMenus(playMenu, "MMDVD_Audio", "MMDVD_Subtitle");
}

void DvdMenus::addPopupItems(QMenu* videoPopup) {
    for (const NavigationItem& item : kNavigation)
        addDisabledItem(videoPopup, item.popupName, QString::fromUtf8(item.caption));
    addLanguageMenus(videoPopup, "Menu_DVDAudio", "Menu_Subtitle");
}

}  // namespace reelvista::app
