#pragma once

// OrderedMap<Key, Value>: a map that keeps its entries in the order in which their keys were first
// put. Putting a key that is already there keeps its place and replaces its value, so a repeated
// key keeps its first position and its last value. Equality and hashing ignore the order: two maps
// are equal when they hold the same keys with equal values.
//
// Lookups go through an index, so building a map of n entries costs O(n log n) whatever the keys.
// A plain value type: as thread-safe as Key and Value are.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zentavo {

template <class Key, class Value>
class OrderedMap {
 public:
  using key_type = Key;
  using mapped_type = Value;
  using value_type = std::pair<Key, Value>;
  // Entries are read in order; they change only through insertOrAssign.
  using const_iterator = typename std::vector<value_type>::const_iterator;
  using iterator = const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> entries) {
    for (const auto& [key, value] : entries)
      insertOrAssign(key, value);
  }

  // Puts `value` under `key`: a new key goes last, a key already present keeps its place and
  // takes the new value.
  void insertOrAssign(Key key, Value value) {
    if (const auto found = index_.find(key); found != index_.end()) {
      entries_[found->second].second = std::move(value);
      return;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
  }

  // The entry under `key` (any type that compares with Key), or end().
  template <class K>
  const_iterator find(const K& key) const {
    const auto found = index_.find(key);
    return found == index_.end() ? end() : begin() + static_cast<std::ptrdiff_t>(found->second);
  }
  template <class K>
  bool contains(const K& key) const {
    return index_.find(key) != index_.end();
  }
  // The value under `key`; throws std::out_of_range when there is none.
  template <class K>
  const Value& at(const K& key) const {
    const auto found = find(key);
    if (found == end())
      throw std::out_of_range("OrderedMap::at: no such key");
    return found->second;
  }

  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  const_iterator begin() const noexcept { return entries_.begin(); }
  const_iterator end() const noexcept { return entries_.end(); }

  friend bool operator==(const OrderedMap& a, const OrderedMap& b) {
    if (a.size() != b.size())
      return false;
    for (const auto& [key, value] : a) {
      const auto other = b.find(key);
      if (other == b.end() || !(other->second == value))
        return false;
    }
    return true;
  }

 private:
  std::vector<value_type> entries_;
  std::map<Key, std::size_t, std::less<>> index_;  // key to its position in entries_
};

// The text-to-text maps of the wire and of the core (configurations).
using TextMap = OrderedMap<std::string, std::string>;

}  // namespace zentavo

// Independent of the order, as equality is: the entries' hashes are summed.
template <class Key, class Value>
struct std::hash<zentavo::OrderedMap<Key, Value>> {
  std::size_t operator()(const zentavo::OrderedMap<Key, Value>& map) const noexcept {
    std::size_t sum = map.size();
    for (const auto& [key, value] : map) {
      std::size_t entry = std::hash<Key>{}(key);
      entry ^= std::hash<Value>{}(value) + 0x9e3779b97f4a7c15ULL + (entry << 6) + (entry >> 2);
      sum += entry;
    }
    return sum;
  }
};
