#pragma once

// Ordered, bullet and task lists: list paragraphs marked with placeholder list
// ids and their nesting level, task items led by a check box.

#include <cstdint>
#include <vector>

#include "mirvel/writer/blocks.hpp"
#include "ooxpack/documents/elements/structured_data_tag.hpp"

namespace mirvel::writer {

// What the items of one list share.
struct ListKind {
  bool ordered = false;
  std::int64_t start = 1;
  bool task = false;
};

// The body children of all items of an OrderedList or BulletList, the list
// depth raised while they are converted.
std::vector<DocumentChild> convert_list_block(const velmora::Block& block, ConvertContext& context);

// The body children of one item.
std::vector<DocumentChild> convert_list(const velmora::Blocks& item, const ListKind& kind,
                                        ConvertContext& context);

// A check-box content control showing "☒" (checked) or "☐" in MS Gothic.
ooxpack::documents::elements::structured_data_tag::StructuredDataTag checkbox_tag(bool checked,
                                                                                  std::uint64_t id);

}  // namespace mirvel::writer
