/*
 * Gives the lists of a document their numbering in two stages. replace_numbering cuts the
 * numbering part down to what styles refer to and returns the ids still in use. A NumberingPass,
 * told those ids, then visits the document's children in order and swaps placeholder ids for real
 * ones, carrying the current list from one child to the next. Instances enter the part during the
 * visits, but their definitions wait in started_, so add_definitions has to follow the last visit.
 */
#include "mirvel/writer/numbering.hpp"

#include <algorithm>
#include <set>
#include <string>

#include "mirvel/writer/context.hpp"

namespace mirvel::writer {
namespace {

namespace el = ooxpack::documents::elements;
using ooxpack::documents::numberings::Numberings;

// The ids the numbering part always writes for its own lists.
bool is_reserved(std::uint64_t id) {
  return id == 1 || id == 2 || id == IN_ITEM;
}

using Kind = NumberingPass::Kind;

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

// A nested list of another kind than its parent shows its own markers: the
// level of the parent's definition is redefined.
void redefine_level(el::level::Level& level, Kind kind, std::uint64_t ilvl) {
  // Every kind but decimal gets a plain bullet here. A decimal level at ilvl 1 has the text "%2.",
  // the number of the second level; bullets alternate, with a dot at ilvl 2 and a dash at ilvl 3.
  const bool decimal = kind == Kind::Decimal;
  const std::string text =
      decimal ? "%" + std::to_string(ilvl + 1) + "." : (ilvl % 2 == 0 ? "\u2022" : "\u2013");
  // Made anew so that the suffix goes; start, justification and indentation stay.
  el::level::Level redefined(level.ilvl, level.start, decimal ? "decimal" : "bullet", text,
                             level.lvl_jc);
  redefined.paragraph_property = std::move(level.paragraph_property);
  redefined.p_style = std::move(level.p_style);
  level = std::move(redefined);
}

void redefine(el::abstract_numbering::AbstractNumbering& definition, Kind kind,
              std::uint64_t ilvl) {
  auto& levels = definition.levels;
  // A level the definition does not have is left out silently.
  if (ilvl < levels.size()) redefine_level(levels[ilvl], kind, ilvl);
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
      // Erasing the id means that of several definitions under one id only the first is kept.
      abstract_ids.erase(definition.abstract_num_id);
      definitions.push_back(std::move(definition));
    }
  }

  // A kept definition under an id that the part writes for its own lists
  // moves above every id in use.
  std::uint64_t fresh = IN_ITEM;
  // After both loops `fresh` is the highest id in use, and at least IN_ITEM, so each increment
  // gives an id that neither an instance nor a definition has.
  for (const auto& instance : instances) fresh = std::max(fresh, instance.num_id);
  for (const auto& definition : definitions) fresh = std::max(fresh, definition.abstract_num_id);
  for (auto& definition : definitions) {
    if (!is_reserved(definition.abstract_num_id)) continue;
    ++fresh;
    // The instances follow their definition, but keep their own num_id, because the styles refer
    // to it. As `fresh` is above all the old ids, an instance moved once cannot match a later
    // definition.
    for (auto& instance : instances) {
      if (instance.abstract_num_id == definition.abstract_num_id) instance.abstract_num_id = fresh;
    }
    definition.abstract_num_id = fresh;
  }

  // Ids of both sorts go into one list, since the pass uses one number for an instance and its
  // definition and needs it free in both. IN_ITEM is added to the part afterwards and is not
  // listed; the pass skips it as reserved.
  std::vector<std::uint64_t> taken;
  for (const auto& instance : instances) taken.push_back(instance.num_id);
  for (const auto& definition : definitions) taken.push_back(definition.abstract_num_id);
  definitions.push_back(Numberings::create_numbering_empty(IN_ITEM));
  instances.emplace_back(IN_ITEM, IN_ITEM);
  part.abstract_numberings = std::move(definitions);
  part.numberings = std::move(instances);
  return taken;
}

NumberingPass::NumberingPass(Numberings& numberings, const std::vector<std::uint64_t>& taken)
    : numberings_(numberings), taken_(taken.begin(), taken.end()) {}

void NumberingPass::set_first_continued_start(std::optional<std::uint64_t> start) {
  first_continued_start_ = start;
}

void NumberingPass::visit(ooxpack::documents::document::DocumentChild& child) {
  if (auto* paragraph = std::get_if<el::paragraph::Paragraph>(&child)) {
    visit_paragraph(*paragraph);
  } else {
    // Any other child, such as a table, ends the current list, so items of the same kind after it
    // start a new instance.
    current_ = Kind::None;
  }
}

NumberingPass::Kind NumberingPass::kind_of(std::uint64_t placeholder) {
  switch (placeholder) {
    case DECIMAL_NEW:
    case DECIMAL_CONTINUE:
      return Kind::Decimal;
    case BULLET:
      return Kind::Bullet;
    case TASK:
      return Kind::Task;
    default:
      return Kind::None;
  }
}

void NumberingPass::visit_paragraph(el::paragraph::Paragraph& paragraph) {
  auto& numbering = paragraph.property.numbering_property;
  if (!numbering || !numbering->num_id || !numbering->ilvl) {
    current_ = Kind::None;
    return;
  }
  const std::uint64_t placeholder = *numbering->num_id;
  // Returns with current_ untouched, so the list goes on: BULLET, IN_ITEM, BULLET at the top level
  // share one instance.
  if (placeholder == IN_ITEM) return;
  if (*numbering->ilvl >= 1) {
    nested(placeholder, *numbering->ilvl);
    // A nested item joins the instance started last, whatever its own kind; the kind shows only
    // through the redefined level.
    numbering->num_id = next_id_;
    return;
  }
  numbering->num_id = top_level(placeholder);
}

// The level is redefined in the last definition of the part: the last one
// the pass started, or else the last one the part had.
void NumberingPass::nested(std::uint64_t placeholder, std::uint64_t ilvl) {
  const Kind kind = kind_of(placeholder);
  if (kind == Kind::None || kind == current_) return;
  if (!started_.empty()) {
    // Noted for later, because the definition of a started list is not built until
    // add_definitions.
    started_.back().redefined.emplace_back(ilvl, kind);
    return;
  }
  auto& definitions = numberings_.abstract_numberings;
  if (!definitions.empty()) redefine(definitions.back(), kind, ilvl);
}

std::uint64_t NumberingPass::top_level(std::uint64_t placeholder) {
  const Kind kind = kind_of(placeholder);
  if (kind == Kind::None) return placeholder;
  if (placeholder == DECIMAL_CONTINUE) {
    // Zero means no decimal list has been numbered yet, so one is started, at the given start if
    // there is one. Otherwise the earlier id is used again, even when a bullet list or a table
    // came between.
    if (last_decimal_id_ == 0) {
      last_decimal_id_ = start_instance(Kind::Decimal, first_continued_start_);
    }
    return last_decimal_id_;
  }
  // An item of the current kind joins the running list. DECIMAL_NEW, DECIMAL_NEW, BULLET,
  // DECIMAL_NEW start three instances: the second item shares the first one's id, and each change
  // of kind starts another.
  if (current_ != kind) start_instance(kind, std::nullopt);
  if (kind == Kind::Decimal) last_decimal_id_ = next_id_;
  return next_id_;
}

// A new definition and instance under the next free id; an instance that
// starts at another number than 1 overrides its first level's start.
std::uint64_t NumberingPass::start_instance(Kind kind, std::optional<std::uint64_t> start) {
  // With next_id_ at 4, 5 taken and 6 neither taken nor reserved, the new list gets 6.
  do {
    ++next_id_;
  } while (is_reserved(next_id_) || taken_.contains(next_id_));
  started_.push_back(Started{kind, next_id_, {}});
  el::numbering::Numbering instance(next_id_, next_id_);
  if (start && *start != 1) {
    instance.level_overrides.push_back(el::level_override::LevelOverride{0, start});
  }
  // The instance names a definition that is not in the part until add_definitions runs.
  numberings_.numberings.push_back(std::move(instance));
  current_ = kind;
  return next_id_;
}

void NumberingPass::add_definitions() {
  for (const Started& started : started_) {
    auto definition = definition_of(started.kind, started.id);
    // Replayed in the order they were noted, so the last change to a level wins.
    for (const auto& [ilvl, kind] : started.redefined) redefine(definition, kind, ilvl);
    numberings_.abstract_numberings.push_back(std::move(definition));
  }
  // Emptied so that a second call does not add the same definitions again.
  started_.clear();
}

}  // namespace mirvel::writer
