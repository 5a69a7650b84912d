/*
 * Tests OrderedMap through its TextMap alias: insertion order and replacement of repeated keys,
 * lookups, and equality and hashing that ignore order.
 */
#include "zentavo/base/ordered_map.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zentavo {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

Entries entriesOf(const TextMap& map) {
  // Copies the entries in iteration order, so a comparison also checks their order.
  return Entries(map.begin(), map.end());
}

TEST(OrderedMapTest, KeepsFirstPositionAndLastValueOfARepeatedKey) {
  TextMap map{{"z", "1"}, {"a", "2"}, {"z", "3"}};
  map.insertOrAssign("m", "4");
  map.insertOrAssign("a", "5");
  // Traced: z takes position 0 with 1 and then gets 3; a takes 1, m is appended at 2, and a then
  // gets 5 in place.
  EXPECT_EQ(entriesOf(map), (Entries{{"z", "3"}, {"a", "5"}, {"m", "4"}}));
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map.at("a"), "5");
  // A string_view key works because the index uses std::less<>.
  EXPECT_EQ(map.find(std::string_view("m"))->second, "4");
  EXPECT_TRUE(map.contains("z"));
  EXPECT_EQ(map.find("absent"), map.end());
  EXPECT_THROW((void)map.at("absent"), std::out_of_range);
}

TEST(OrderedMapTest, EqualityAndHashIgnoreTheOrder) {
  const TextMap forward{{"a", "1"}, {"b", "2"}};
  const TextMap backward{{"b", "2"}, {"a", "1"}};
  EXPECT_EQ(forward, backward);
  EXPECT_EQ(std::hash<TextMap>{}(forward), std::hash<TextMap>{}(backward));
  EXPECT_NE(forward, (TextMap{{"a", "1"}, {"b", "3"}}));
  EXPECT_NE(forward, (TextMap{{"a", "1"}}));
  EXPECT_NE(forward, (TextMap{{"a", "1"}, {"c", "2"}}));
  // Swapped values under the same keys are another map, and hash apart.
  const std::unordered_set<TextMap> set{forward, backward, TextMap{{"a", "2"}, {"b", "1"}}};
  // The first two maps are equal, so the set keeps one of them plus the swapped map.
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace zentavo
