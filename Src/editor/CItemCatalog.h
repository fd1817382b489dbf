#pragma once
// The catalog of item descriptions: each item maps property names to text values (numbers
// included). One instance lives for the whole run.
#include <map>
#include <string>
#include <vector>

class CItemCatalog {
 public:
  using Item = std::map<std::string, std::string>;

  CItemCatalog();
  CItemCatalog(const CItemCatalog&) = delete;
  CItemCatalog& operator=(const CItemCatalog&) = delete;

  const std::vector<Item>& GetItems() const { return m_items; }

 private:
  std::vector<Item> m_items;
};

extern CItemCatalog g_ItemCatalog;
