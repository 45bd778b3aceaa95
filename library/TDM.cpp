/*
 * Points the library connection at what connectionText() gives for the folder.
 */
#include "library/TDM.h"

#include "library/LibraryFiles.h"

void TDM::setConnectionText(const QString& programFolder) {
    A22D1O1Cao1n1.setDatabaseFile(reelvista::library::connectionText(programFolder));
}
