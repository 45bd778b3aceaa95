#pragma once

#include <QString>

namespace reelvista::library {

class LibraryConnection;

// A build's new library, made beside the one in use and put in its place in one step. It opens
// one transaction on the open connection that lasts the whole build, and makes the new, empty
// tables (kBuildTables) in it; the build fills them; commit() drops the old tables and gives
// the new ones their names and indexes in that same transaction. Readers see the whole old
// library until then and the whole new one after. A build that fails, is cancelled or dies
// never commits: the old library stays as it was and nothing of the new one is left.
class LibraryReplacement {
  public:
    // Throws LibraryError.
    explicit LibraryReplacement(LibraryConnection& connection);
    // Rolls back, unless committed.
    ~LibraryReplacement();

    LibraryReplacement(const LibraryReplacement&) = delete;
    LibraryReplacement& operator=(const LibraryReplacement&) = delete;

    // Puts the filled tables in place of the library's. Throws LibraryError; the old library is
    // then kept.
    void commit();

  private:
    void exec(const QString& statement);

    LibraryConnection& connection_;
    bool open_ = false;
};

}  // namespace reelvista::library
