/*
 * Defines the logging categories that the header declares. Each starts at the warning level, so
 * debug and info messages stay silent until a rule enables them.
 */
#include "platform/LogCategories.h"

Q_LOGGING_CATEGORY(lcPlayer, "reelvista.player", QtWarningMsg)
Q_LOGGING_CATEGORY(lcGraph, "reelvista.graph", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLibrary, "reelvista.library", QtWarningMsg)
Q_LOGGING_CATEGORY(lcInstance, "reelvista.instance", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWindow, "reelvista.window", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSearch, "reelvista.search", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPhone, "reelvista.phone", QtWarningMsg)
