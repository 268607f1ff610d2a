// The state of the main program.
#include "main/app.h"

namespace orviks {

std::string App::data_file_path() const {
    std::string name(data_file_name, kDataFileNameLength);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

}  // namespace orviks
