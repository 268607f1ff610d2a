// The title screen: the frame, the program name in block letters, the
// program's line, two notices and the file name; it waits for one key.
#pragma once

#include "app/app.h"

namespace orviks {

void show_title_screen(App& app);

}  // namespace orviks
