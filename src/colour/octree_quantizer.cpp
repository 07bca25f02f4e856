// The octree colour quantizer; see octree_quantizer.h for how it works.
#include "colour/octree_quantizer.h"

#include <algorithm>
#include <new>

namespace {

constexpr uint8_t kTopBit = 0x80;

}  // namespace

CQuantizer::CQuantizer(int32_t wanted, uint32_t bits)
    : wantedColors(static_cast<uint32_t>(wanted)), colorBits(std::min(bits, kMaxColorBits)) {
    maxLeaves = wantedColors < kMinLeaves ? kMinLeaves : wantedColors;
}

CQuantizer::~CQuantizer() {
    DeleteTree(root);
}

CQuantizer::OctreeNode* CQuantizer::CreateNode(uint32_t level) {
    auto* node = new (std::nothrow) OctreeNode;
    if (!node) throw kQuantizerOutOfMemory;
    if (level == colorBits) {
        node->isLeaf = 1;
        ++leafCount;
    } else {
        node->next = reducible[level];
        reducible[level] = node;
    }
    return node;
}

void CQuantizer::AddToLeaf(OctreeNode& leaf, const std::array<uint8_t, 4>& colour) {
    ++leaf.pixelCount;
    leaf.sumRed += colour[0];
    leaf.sumGreen += colour[1];
    leaf.sumBlue += colour[2];
    leaf.sumAlpha += colour[3];
}

CQuantizer::OctreeNode* CQuantizer::InsertColor(OctreeNode*& slot,
                                                const std::array<uint8_t, 4>& colour,
                                                uint32_t level) {
    OctreeNode** at = &slot;
    for (;; ++level) {
        if (!*at) *at = CreateNode(level);
        OctreeNode* node = *at;
        if (node->isLeaf) {
            AddToLeaf(*node, colour);
            return node;
        }
        const uint8_t mask = static_cast<uint8_t>(kTopBit >> level);
        const int32_t child = ((colour[0] & mask) ? 4 : 0) | ((colour[1] & mask) ? 2 : 0) |
                              ((colour[2] & mask) ? 1 : 0);
        at = &node->children[child];
    }
}

void CQuantizer::AddColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    const std::array<uint8_t, 4> colour = {red, green, blue, alpha};
    // Alpha takes no part in the path, so only red, green and blue need to match.
    if (lastLeaf && red == lastColour[0] && green == lastColour[1] && blue == lastColour[2]) {
        AddToLeaf(*lastLeaf, colour);  // no new leaf, so nothing to fold
        return;
    }
    OctreeNode* leaf = InsertColor(root, colour, 0);
    lastColour = colour;
    lastLeaf = leaf;
    while (leafCount > maxLeaves) ReduceTree();
}

void CQuantizer::ReduceTree() {
    // The deepest level that still has an inner node; the root's level is taken as it is.
    uint32_t level = colorBits == 0 ? 0 : colorBits - 1;
    while (level > 0 && !reducible[level]) --level;
    OctreeNode* node = reducible[level];
    if (!node) return;
    lastLeaf = nullptr;
    reducible[level] = node->next;
    node->next = nullptr;

    uint64_t red = 0, green = 0, blue = 0, alpha = 0;
    uint32_t folded = 0;
    for (OctreeNode*& child : node->children) {
        if (!child) continue;
        node->pixelCount += child->pixelCount;
        red += child->sumRed;
        green += child->sumGreen;
        blue += child->sumBlue;
        alpha += child->sumAlpha;
        DeleteTree(child);
        ++folded;
    }
    node->isLeaf = 1;
    node->sumRed = red;
    node->sumGreen = green;
    node->sumBlue = blue;
    node->sumAlpha = alpha;
    leafCount = leafCount - folded + 1;
}

void CQuantizer::CollectLeaves(const OctreeNode* node, uint8_t* entries, uint32_t& position,
                               uint64_t* counts) {
    if (!node) return;
    if (node->isLeaf) {
        uint8_t* entry = entries + static_cast<size_t>(position) * kBytesPerEntry;
        const uint64_t n = node->pixelCount ? node->pixelCount : 1;
        entry[0] = static_cast<uint8_t>(node->sumBlue / n);
        entry[1] = static_cast<uint8_t>(node->sumGreen / n);
        entry[2] = static_cast<uint8_t>(node->sumRed / n);
        entry[3] = static_cast<uint8_t>(node->sumAlpha / n);
        if (counts) counts[position] = node->pixelCount;
        ++position;
        return;
    }
    for (const OctreeNode* child : node->children) CollectLeaves(child, entries, position, counts);
}

void CQuantizer::GetPalette(uint8_t* entries) const {
    uint32_t position = 0;
    if (wantedColors >= kMinLeaves) {
        CollectLeaves(root, entries, position, nullptr);
        return;
    }
    // A 16-leaf tree, merged down in runs of neighbouring entries weighted by their pixels.
    uint8_t local[kMinLeaves * kBytesPerEntry] = {};
    uint64_t counts[kMinLeaves] = {};
    CollectLeaves(root, local, position, counts);
    const uint32_t leaves = leafCount;
    if (leaves <= wantedColors) {
        std::copy(local, local + leaves * kBytesPerEntry, entries);
        return;
    }
    for (uint32_t i = 0; i < wantedColors; ++i) {
        const uint32_t first = i * leaves / wantedColors;
        const uint32_t end = (i + 1) * leaves / wantedColors;
        uint64_t sums[kBytesPerEntry] = {};
        uint64_t pixels = 0;
        for (uint32_t k = first; k < end; ++k) {
            for (int32_t b = 0; b < kBytesPerEntry; ++b) sums[b] += local[k * 4 + b] * counts[k];
            pixels += counts[k];
        }
        if (pixels == 0) pixels = 1;
        for (int32_t b = 0; b < kBytesPerEntry; ++b)
            entries[i * kBytesPerEntry + b] = static_cast<uint8_t>(sums[b] / pixels);
    }
}

void CQuantizer::DeleteTree(OctreeNode*& slot) {
    if (!slot) return;
    for (OctreeNode*& child : slot->children) DeleteTree(child);
    delete slot;
    slot = nullptr;
}
