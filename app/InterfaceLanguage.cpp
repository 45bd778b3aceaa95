/*
 * Loads Qt's own Chinese catalogue from Qt's translations folder and installs it for the
 * application; on failure it logs a warning and leaves nothing behind.
 */
#include "app/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/LogCategories.h"

namespace reelvista::app {

bool installChineseTranslations(QCoreApplication& application) {
    // Installing does not take ownership, so the application as parent keeps the translator alive.
    auto* translator = new QTranslator(&application);
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    // "qt" gathers the catalogues of every Qt module the program uses.
    if (!translator->load(chinese, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qCWarning(lcWindow) << "Qt's Chinese translations are not installed";
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace reelvista::app
