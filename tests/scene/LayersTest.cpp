// The layer table and masks.
#include <gtest/gtest.h>

#include "engine/core/Layers.h"

namespace {

TEST(LayersTest, NamesAndNumbersOfTheTable) {
    const std::pair<const char*, int> table[] = {
        {"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}, {"Player", 8},
        {"Monster", 9}, {"Obstacle", 10}, {"PrisonForGolem", 11}, {"Bridge", 12}};
    for (auto [name, layer] : table) {
        EXPECT_EQ(engine::LayerFromName(name), layer) << name;
        EXPECT_STREQ(engine::LayerName(layer), name);
    }
    // Lookup is exact: a different case, a mere prefix or a trailing space gives -1.
    for (const char* unknown : {"", "player", "Ignore", "Bridge "}) EXPECT_EQ(engine::LayerFromName(unknown), -1) << unknown;
    // Gaps in the table and numbers outside 0 to 31 give an empty string, not null, which
    // EXPECT_STREQ would tell apart.
    for (int unnamed : {3, 6, 7, 13, 31, -1, 32}) EXPECT_STREQ(engine::LayerName(unnamed), "") << unnamed;
}

TEST(LayersTest, MasksContainTheirLayersOnly) {
    // An unknown name adds no bit, so the mask is 256 + 512 = 768.
    auto m = engine::LayerMask::GetMask({"Player", "Monster", "NoSuchLayer"});
    EXPECT_EQ(m.bits, (1u << 8) | (1u << 9));
    EXPECT_TRUE(m.Contains(8));
    EXPECT_TRUE(m.Contains(9));
    EXPECT_FALSE(m.Contains(10));
    EXPECT_FALSE(m.Contains(-1));
    // Wrapping 40 into 32 bits would give 8, which is set, so the range matters here.
    EXPECT_FALSE(m.Contains(40));
    EXPECT_TRUE(engine::LayerMask{0x80000000u}.Contains(31));
    EXPECT_EQ(engine::LayerMask::GetMask({}).bits, 0u);
}

}  // namespace
