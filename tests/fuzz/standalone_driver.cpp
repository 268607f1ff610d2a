// A stand-in for libFuzzer's driver, used when the fuzz targets are built
// without clang: it feeds the target a bounded number of seeded random inputs
// of varied lengths, so that an ordinary test run exercises every target.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    long runs = argc > 1 ? std::atol(argv[1]) : 10000;
    std::mt19937_64 random(12345);
    std::vector<uint8_t> input;
    for (long run = 0; run < runs; ++run) {
        size_t size = random() % (run % 10 == 0 ? 4096 : 256);
        input.resize(size);
        for (auto& byte : input) byte = static_cast<uint8_t>(random());
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%ld inputs run\n", runs);
    return 0;
}
