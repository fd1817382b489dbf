#pragma once
// A map from name to text value, compared exactly: the settings store and the engine's other
// string-to-string maps.
#include <string>
#include <unordered_map>
#include <vector>

class PropertyMap {
 public:
  // Inserts an empty value for a new name.
  std::string& operator[](const std::string& name) { return m_values[name]; }

  // The value, or null when the name is not in the map.
  const std::string* Find(const std::string& name) const {
    auto found = m_values.find(name);
    return found == m_values.end() ? nullptr : &found->second;
  }

  size_t Size() const { return m_values.size(); }

  // Every name, in the map's own order.
  std::vector<std::string> GetNames() const {
    std::vector<std::string> names;
    names.reserve(m_values.size());
    for (const auto& entry : m_values) names.push_back(entry.first);
    return names;
  }

 private:
  std::unordered_map<std::string, std::string> m_values;
};
