// A mutation runner for readers that libFuzzer cannot reach (a library whose headers this clang
// cannot compile): it reads the seed files given, then for the given number of seconds feeds the
// entry mutated copies of them (bytes flipped, set to edge values, cut, repeated or dropped).
// Before each run the input is written to "mutation-input", so the file left behind by a crash
// or a sanitizer report is the input that caused it.
//
//     pdf_mutation SECONDS SEED...
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz_entries.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kCurrentInput = "mutation-input";
constexpr std::uint8_t kEdgeBytes[] = {0x00, 0x01, 0x7f, 0x80, 0xff, '0', '9', ' ',
                                       '/',  '<',  '>',  '[',  ']',  '(', ')'};

// xorshift64: reproducible from the run count alone.
class Random {
public:
    std::uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(Next() % n); }

private:
    std::uint64_t state_ = 0x9e3779b97f4a7c15ULL;
};

void Mutate(Bytes& bytes, Random& random) {
    const std::size_t edits = 1 + random.Below(4);
    for (std::size_t i = 0; i < edits && !bytes.empty(); ++i) {
        const std::size_t at = random.Below(bytes.size());
        switch (random.Below(6)) {
            case 0:
                bytes[at] ^= static_cast<std::uint8_t>(1u << random.Below(8));
                break;
            case 1:
                bytes[at] = kEdgeBytes[random.Below(sizeof kEdgeBytes)];
                break;
            case 2:
                bytes.resize(at);
                break;
            case 3: {
                const std::size_t length =
                    1 + random.Below(std::min<std::size_t>(64, bytes.size() - at));
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
                break;
            }
            case 4: {
                const std::size_t length =
                    1 + random.Below(std::min<std::size_t>(64, bytes.size() - at));
                bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
                break;
            }
            default:
                bytes[at] = static_cast<std::uint8_t>(random.Next());
                break;
        }
    }
}

Bytes ReadBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SECONDS SEED...\n", argv[0]);
        return 2;
    }
    std::vector<Bytes> seeds;
    for (int i = 2; i < argc; ++i) seeds.push_back(ReadBytes(argv[i]));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[1]));
    Random random;
    std::uint64_t runs = 0;
    while (std::chrono::steady_clock::now() < end) {
        Bytes input = seeds[random.Below(seeds.size())];
        Mutate(input, random);
        {
            std::ofstream out(kCurrentInput, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(input.data()),
                      static_cast<std::streamsize>(input.size()));
        }
        zun::fuzz::ZUN_FUZZ_ENTRY(input);
        ++runs;
    }
    std::printf("%llu runs\n", static_cast<unsigned long long>(runs));
    return 0;
}
