// The octree colour quantizer that picks the palette of a colour reduction. Colours are added one
// by one; the palette is read out at the end as four bytes an entry: blue, green, red, alpha.
//
// Every colour walks down an octree, one level per colour bit, taking at level l the child named
// by bit 7 - l of red (worth 4), green (2) and blue (1); alpha rides along in the sums only. The
// leaves sit at level `colorBits` and sum what reaches them. Whenever there are more leaves than
// allowed, the most recently created inner node of the deepest level that still has one is folded
// into a single leaf: its children are leaves, neighbours in colour space, so the fold loses the
// least. The palette is the leaves' mean colours in depth-first order. Fewer than 16 wanted colours
// are made from a 16-leaf tree whose entries are merged, weighted by pixel counts, in runs of
// neighbours. Sums are 64-bit, so a page of any size averages correctly.
//
// Scans hold long runs of one colour, so the leaf the last colour reached is remembered: the same
// colour again goes straight to it, until a fold may have removed it.
#pragma once

#include <array>
#include <cstdint>

// Thrown out of AddColor when a tree node cannot be allocated.
constexpr int64_t kQuantizerOutOfMemory = 14;

class CQuantizer {
public:
    static constexpr uint32_t kMaxColorBits = 8;
    static constexpr uint32_t kMinLeaves = 16;
    static constexpr int32_t kBytesPerEntry = 4;

    CQuantizer(int32_t wanted, uint32_t bits);
    virtual ~CQuantizer();
    CQuantizer(const CQuantizer&) = delete;
    CQuantizer& operator=(const CQuantizer&) = delete;

    // Components 0 to 3 of a colour value: red, green, blue, alpha.
    void AddColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    // Writes min(GetColorCount(), wanted colours) entries of 4 bytes: blue, green, red, alpha.
    void GetPalette(uint8_t* entries) const;
    uint32_t GetColorCount() const { return leafCount; }

private:
    struct OctreeNode {
        int32_t isLeaf = 0;
        uint64_t pixelCount = 0;
        uint64_t sumRed = 0, sumGreen = 0, sumBlue = 0, sumAlpha = 0;
        std::array<OctreeNode*, 8> children{};
        OctreeNode* next = nullptr;  // the link of its level's reducible list
    };

    OctreeNode* CreateNode(uint32_t level);
    // Returns the leaf the colour was added to.
    OctreeNode* InsertColor(OctreeNode*& slot, const std::array<uint8_t, 4>& colour,
                            uint32_t level);
    static void AddToLeaf(OctreeNode& leaf, const std::array<uint8_t, 4>& colour);
    void ReduceTree();
    static void CollectLeaves(const OctreeNode* node, uint8_t* entries, uint32_t& position,
                              uint64_t* counts);
    static void DeleteTree(OctreeNode*& slot);

    OctreeNode* root = nullptr;
    uint32_t leafCount = 0;
    std::array<OctreeNode*, kMaxColorBits + 1> reducible{};  // inner nodes per level, newest first
    uint32_t maxLeaves = 0;
    uint32_t wantedColors = 0;
    uint32_t colorBits = 0;
    OctreeNode* lastLeaf = nullptr;  // the leaf `lastColour` reached; null after a fold
    std::array<uint8_t, 4> lastColour{};
};
