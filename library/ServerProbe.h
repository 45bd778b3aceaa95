#pragma once

#include "library/LibraryLocation.h"

namespace reelvista::library {

// Whether anything answers at the server's address (its host and port, or its socket folder),
// the parts left out taken from PGHOST and PGPORT as the client library takes them. Tells a
// server that is away from one that answered and refused, in whatever language it answered.
bool serverAnswers(const ServerAddress& address);

}  // namespace reelvista::library
