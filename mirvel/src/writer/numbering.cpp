#include "mirvel/writer/numbering.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "mirvel/marks/continuation_bullet.hpp"
#include "mirvel/writer/context.hpp"

namespace mirvel::writer {
namespace {

namespace el = ooxpack::documents::elements;
using ooxpack::documents::numberings::Numberings;

// The ids the numbering part always writes for its own lists.
bool is_reserved(std::uint64_t id) {
  return id == 1 || id == 2 || id == IN_ITEM;
}

using Kind = ListInstances::Kind;

el::abstract_numbering::AbstractNumbering definition_of(Kind kind, std::uint64_t id) {
  switch (kind) {
    case Kind::Bullet:
      return Numberings::create_numbering_bullet(id);
    case Kind::Task:
      return Numberings::create_numbering_task(id);
    default:
      return Numberings::create_numbering_decimal(id);
  }
}

}  // namespace

std::vector<std::uint64_t> replace_numbering(ooxpack::documents::Docx& docx) {
  std::set<std::uint64_t> referenced;
  for (const auto& style : docx.styles().styles) {
    const auto& numbering = style.paragraph_property.numbering_property;
    if (numbering && numbering->num_id && !is_reserved(*numbering->num_id)) {
      referenced.insert(*numbering->num_id);
    }
  }
  Numberings& part = docx.numberings();
  std::vector<el::numbering::Numbering> instances;
  std::set<std::uint64_t> abstract_ids;
  for (auto& instance : part.numberings) {
    if (referenced.contains(instance.num_id)) {
      abstract_ids.insert(instance.abstract_num_id);
      instances.push_back(std::move(instance));
    }
  }
  std::vector<el::abstract_numbering::AbstractNumbering> definitions;
  for (auto& definition : part.abstract_numberings) {
    if (abstract_ids.contains(definition.abstract_num_id)) {
      abstract_ids.erase(definition.abstract_num_id);
      definitions.push_back(std::move(definition));
    }
  }

  // A kept definition under an id that the part writes for its own lists
  // moves above every id in use.
  std::uint64_t fresh = IN_ITEM;
  for (const auto& instance : instances) fresh = std::max(fresh, instance.num_id);
  for (const auto& definition : definitions) fresh = std::max(fresh, definition.abstract_num_id);
  for (auto& definition : definitions) {
    if (!is_reserved(definition.abstract_num_id)) continue;
    ++fresh;
    for (auto& instance : instances) {
      if (instance.abstract_num_id == definition.abstract_num_id) instance.abstract_num_id = fresh;
    }
    definition.abstract_num_id = fresh;
  }

  std::vector<std::uint64_t> taken;
  for (const auto& instance : instances) taken.push_back(instance.num_id);
  for (const auto& definition : definitions) taken.push_back(definition.abstract_num_id);
  definitions.push_back(marks::continuation_bullet::definition(IN_ITEM));
  instances.emplace_back(IN_ITEM, IN_ITEM);
  part.abstract_numberings = std::move(definitions);
  part.numberings = std::move(instances);
  return taken;
}

ListInstances::ListInstances(const std::vector<std::uint64_t>& taken)
    : taken_(taken.begin(), taken.end()) {}

std::uint64_t ListInstances::next_free_id() {
  do {
    ++next_id_;
  } while (is_reserved(next_id_) || taken_.contains(next_id_));
  return next_id_;
}

std::uint64_t ListInstances::add(Kind kind, std::uint64_t level, std::uint64_t start) {
  const std::uint64_t id = next_free_id();
  instances_.push_back({.num_id = id, .level = level, .start = start});
  kinds_.push_back(kind);
  return id;
}

// Searched from the end: a list's instance is set as the list closes, with
// only the instances of its nested lists after it.
void ListInstances::set_kind(std::uint64_t id, Kind kind) {
  for (std::size_t i = instances_.size(); i-- > 0;) {
    if (instances_[i].num_id == id) {
      kinds_[i] = kind;
      return;
    }
  }
}

// The definition of a kind takes the next free id when its first list is
// written; every instance overrides the start of its own level, since
// instances of one definition would otherwise count on from each other.
void ListInstances::add_to(Numberings& part) {
  std::map<Kind, std::uint64_t> definitions;
  for (std::size_t i = 0; i < instances_.size(); ++i) {
    auto [at, added] = definitions.try_emplace(kinds_[i], 0);
    if (added) {
      at->second = next_free_id();
      part.abstract_numberings.push_back(definition_of(kinds_[i], at->second));
    }
    instances_[i].abstract_num_id = at->second;
  }
  part.restarts = std::move(instances_);
  instances_ = {};
  std::vector<Kind>().swap(kinds_);
}

}  // namespace mirvel::writer
