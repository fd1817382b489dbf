#include "editor/CItemCatalog.h"

#include <gtest/gtest.h>

TEST(ItemCatalog, HoldsThreeItemsInOrderWithOnlyTheirOwnKeys) {
  const auto& items = g_ItemCatalog.GetItems();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].at("name"), "Pizza");
  EXPECT_EQ(items[0].at("thumbnail"), "thumbnail\\pizza1");
  EXPECT_EQ(items[0].count("icon"), 0u);
  EXPECT_EQ(items[1].at("desc"), "United States Dollars");
  EXPECT_EQ(items[1].size(), 3u);
  EXPECT_EQ(items[2].size(), 10u);
  EXPECT_EQ(items[2].at("price"), "10");
  EXPECT_EQ(items[2].at("deck"), "0");
}
