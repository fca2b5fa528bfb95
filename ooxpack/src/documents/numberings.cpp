#include "ooxpack/documents/numberings.hpp"

#include <functional>

#include "ooxpack/xml_builder/parts.hpp"

namespace ooxpack::documents::numberings {

using elements::abstract_numbering::AbstractNumbering;
using elements::abstract_numbering::LEVELS;
using elements::level::Level;
using types::special_indent::SpecialIndent;

namespace {

constexpr std::int32_t LEVEL_STEP = 720;
constexpr std::int32_t LIST_INDENT = 480;

// A list of nine levels, level n made by `make_level`, indented by the list
// indent plus one step per level with a hanging indent.
AbstractNumbering hanging_list(std::uint64_t id,
                               const std::function<Level(std::uint64_t)>& make_level) {
  AbstractNumbering list{id, {}, std::nullopt, std::nullopt};
  for (std::uint64_t n = 0; n < LEVELS; ++n) {
    Level level = make_level(n);
    level.paragraph_property.indent =
        elements::indent::Indent{LIST_INDENT + LEVEL_STEP * static_cast<std::int32_t>(n),
                                 std::nullopt, SpecialIndent::hanging(LIST_INDENT), std::nullopt};
    list.levels.push_back(std::move(level));
  }
  return list;
}

}  // namespace

AbstractNumbering Numberings::create_numbering_decimal(std::uint64_t id) {
  return hanging_list(id, [](std::uint64_t n) {
    return Level(n, 1, "decimal", "%" + std::to_string(n + 1) + ".", "left");
  });
}

AbstractNumbering Numberings::create_numbering_bullet(std::uint64_t id) {
  return hanging_list(id, [](std::uint64_t n) {
    return Level(n, 1, "bullet", n % 2 == 0 ? "\xE2\x80\xA2" : "\xE2\x80\x93", "left");
  });
}

AbstractNumbering Numberings::create_numbering_empty(std::uint64_t id) {
  return hanging_list(id, [](std::uint64_t n) { return Level(n, 1, "bullet", " ", "left"); });
}

// Task lists show their check box as text, so levels carry no marker and no
// hanging indent.
AbstractNumbering Numberings::create_numbering_task(std::uint64_t id) {
  AbstractNumbering list{id, {}, std::nullopt, std::nullopt};
  for (std::uint64_t n = 0; n < LEVELS; ++n) {
    Level level = Level(n, 1, "bullet", "", "left").suffix("nothing");
    level.paragraph_property.indent = elements::indent::Indent{
        LEVEL_STEP * static_cast<std::int32_t>(n), std::nullopt, std::nullopt, std::nullopt};
    list.levels.push_back(std::move(level));
  }
  return list;
}

Numberings Numberings::add_abstract_numbering(AbstractNumbering value) && {
  abstract_numberings.push_back(std::move(value));
  return std::move(*this);
}

Numberings Numberings::add_numbering(elements::numbering::Numbering value) && {
  numberings.push_back(std::move(value));
  return std::move(*this);
}

// The abstract definitions before the list instances, as the schema orders
// them, the built-in ones first in each.
void Numberings::write_into(xml_builder::Buffer& out) const {
  write_into(out, [](xml_builder::Buffer&) {});
}

// The part always holds the two built-in lists, so it never ends empty.
void Numberings::write_into(xml_builder::Buffer& out,
                            const std::function<void(xml_builder::Buffer&)>& hand_on) const {
  using elements::numbering::Numbering;
  using xml_builder::append_part_child;
  using xml_builder::PartRoot;
  xml_builder::begin_part(out, PartRoot::Numbering);
  append_part_child(out, create_numbering_decimal(1));
  append_part_child(out, create_numbering_bullet(2));
  for (const AbstractNumbering& list : abstract_numberings) append_part_child(out, list);
  append_part_child(out, Numbering(1, 1));
  append_part_child(out, Numbering(2, 2));
  for (const Numbering& list : numberings) append_part_child(out, list);
  for (const Restart& restart : restarts) {
    Numbering list(restart.num_id, restart.abstract_num_id);
    list.level_overrides.push_back({restart.level, restart.start});
    append_part_child(out, list);
    hand_on(out);
  }
  xml_builder::end_part(out, PartRoot::Numbering);
}
std::string Numberings::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::numberings
