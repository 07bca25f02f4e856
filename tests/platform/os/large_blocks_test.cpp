// Storage for very large buffers: large blocks start on a huge page and hold what is put in
// them; small ones come from the heap; a whole file read into such storage equals the file;
// zeroed blocks read zero until written and after they are zeroed again.
#include "platform/os/large_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "platform/os/file_replace.h"
#include "platform/os/paths.h"

namespace zun::os {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

TEST(LargeBlocks, HoldWhatIsPutInThemWhateverTheirSize) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{100}, 5 * kHugePage / 2 + 7}) {
        LargeBytes bytes(size);
        for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(bytes[i], 0) << i;
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
        LargeBytes copy = bytes;
        EXPECT_EQ(copy, bytes);
        if (IsLargeBlock(size)) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes.data()) % kHugePage, 0u);
        }
    }
    EXPECT_FALSE(IsLargeBlock(kHugePage));
    EXPECT_TRUE(IsLargeBlock(2 * kHugePage));
}

TEST(ZeroedBytes, StartZeroCopyTheirBytesAndZeroAgainWhateverTheirSize) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{100}, 5 * kHugePage / 2 + 7}) {
        ZeroedBytes bytes(size);
        for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(bytes.data()[i], 0) << i;
        for (std::size_t i = 0; i < size; ++i) bytes.data()[i] = static_cast<std::uint8_t>(i * 7);
        const ZeroedBytes copy = bytes;
        ASSERT_EQ(copy.size(), size);
        bytes.Zero();
        for (std::size_t i = 0; i < size; ++i) {
            ASSERT_EQ(bytes.data()[i], 0) << i;
            ASSERT_EQ(copy.data()[i], static_cast<std::uint8_t>(i * 7)) << i;
        }
        if (IsLargeBlock(size)) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes.data()) % kHugePage, 0u);
        }
        ZeroedBytes moved = std::move(bytes);
        EXPECT_EQ(moved.size(), size);
        EXPECT_EQ(bytes.data(), nullptr);
    }
}

TEST(LargeBlocks, AWholeFileReadIntoThemEqualsTheFile) {
    const std::filesystem::path folder = PrivateTempFolder() / "large_blocks";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "big.bin";
    std::string text(5 * kHugePage / 2 + 11, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i % 251);
    ASSERT_FALSE(ReplaceFileContents(file, text));
    LargeBytes bytes;
    ASSERT_FALSE(ReadFileContents(file, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
    EXPECT_TRUE(ReadFileContents(folder / "missing.bin", bytes));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zun::os
