// resources.cpp - the registry of resource tables.
#include "resources/resources.h"

#include <vector>

#include "names.h"

namespace platform {
namespace {

struct Table {
  const Resource* entries;
  size_t count;
};

// Built on first use: generated registrars run during static initialisation,
// in an order we do not control.
std::vector<Table>& Tables() {
  static auto* const tables = new std::vector<Table>;  // never destroyed, as the layer's state (see layer.h)
  return *tables;
}

template <typename Match>
const Resource* FindLast(Match match) {
  const std::vector<Table>& tables = Tables();
  for (size_t t = tables.size(); t-- > 0;) {
    for (size_t i = tables[t].count; i-- > 0;) {
      if (match(tables[t].entries[i])) return &tables[t].entries[i];
    }
  }
  return nullptr;
}

}  // namespace

void RegisterResources(const Resource* table, size_t count) {
  if (table == nullptr || count == 0) return;
  Tables().push_back(Table{table, count});
}

const Resource* FindResourceById(ResourceType type, int id) {
  return FindLast([&](const Resource& r) { return r.type == type && r.name == nullptr && r.id == id; });
}

const Resource* FindResourceByName(ResourceType type, const char* name) {
  if (name == nullptr) return nullptr;
  return FindLast([&](const Resource& r) { return r.type == type && r.name != nullptr && SameName(r.name, name); });
}

}  // namespace platform
