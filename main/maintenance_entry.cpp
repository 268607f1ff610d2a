// Placeholder entry points of the maintenance modes, until they land: they
// return at once. Delete this file when main/maintenance.cpp defines them.
#include "main/maintenance.h"

namespace orviks {
void add_activities(App&) {}
void browse_activities(App&, Direction) {}
}  // namespace orviks
