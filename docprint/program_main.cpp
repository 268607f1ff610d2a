// LSTOUT's entry: prints the document named by the first argument on the
// printer chosen by PRN.
#include <cstdlib>

#include "docprint/lstout.h"

int main(int argc, char** argv) {
    return lstout::run_lstout(argc, argv, std::getenv("PRN"));
}
