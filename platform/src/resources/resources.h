// resources.h - the program's embedded resources (bitmaps, icons), looked up by id or name.
//
// On Linux the resource script is turned into tables at build time
// (cmake/EmbedResources.cmake); each table registers itself during static
// initialisation. The image loading and resource finding calls read from here.
#pragma once

#include <cstddef>

namespace platform {

enum class ResourceType { BITMAP, ICON, ICON_GROUP };

struct Resource {
  ResourceType type;
  int id;                     // 0 when named by a string
  const char* name;           // nullptr for an id
  const unsigned char* data;  // BITMAP: the whole .bmp file; ICON: one image of
                              // the .ico; ICON_GROUP: the group directory, its
                              // entries naming ICON ids as a compiled script has them
  size_t size;
};

// Adds a table of count entries, which must outlive every lookup (static
// storage). Called by generated code during static initialisation, and by
// tests. Tables may be several; where two hold the same type and id or name,
// the one registered last wins.
void RegisterResources(const Resource* table, size_t count);

// The resource of that type and integer id, or null when there is none.
const Resource* FindResourceById(ResourceType type, int id);

// The resource of that type whose name matches, ignoring ASCII case, or null
// when there is none or name is null.
const Resource* FindResourceByName(ResourceType type, const char* name);

}  // namespace platform
