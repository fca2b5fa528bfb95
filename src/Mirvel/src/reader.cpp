#include "mirvel/reader.hpp"

#include <algorithm>
#include <map>
#include <optional>

#include "mirvel/reader/paragraphs.hpp"

namespace mirvel::reader {
namespace {

using PartCell = std::shared_ptr<Part>;

// Word numbers list levels 0 to 8; deeper levels, which only crafted
// numbering defines, are read as the deepest, so that nesting stays bounded.
constexpr std::uint64_t MAX_LIST_LEVEL = 8;

velmora::Block* code_block_of(Part& part) {
  velmora::Block* block = nullptr;
  if (auto* b = std::get_if<Part::Block>(&part.value)) block = &b->block;
  if (auto* c = std::get_if<Part::Continuation>(&part.value)) block = &c->block;
  return block != nullptr && std::holds_alternative<velmora::CodeBlock>(*block) ? block : nullptr;
}

velmora::Block take_block(Part& part) {
  if (auto* b = std::get_if<Part::Block>(&part.value)) return std::move(b->block);
  return std::move(std::get<Part::Continuation>(part.value).block);
}

// Appends the part to the last item of the list, or makes it the list's
// first item.
void add_to_last_item(Part::List& list, PartCell part) {
  if (list.items.empty()) list.items.emplace_back();
  list.items.back().push_back(std::move(part));
}

// Nests list parts into lists with a stack of open lists (innermost last).
class ListNesting {
 public:
  void add(Part part) {
    if (auto* list = std::get_if<Part::List>(&part.value)) {
      add_item(std::move(*list));
    } else if (std::holds_alternative<Part::Block>(part.value)) {
      stack_.clear();
      output_.push_back(std::make_shared<Part>(std::move(part)));
    } else {
      add_to_open_item(std::make_shared<Part>(std::move(part)));
    }
  }

  std::vector<PartCell> finish() { return std::move(output_); }

 private:
  Part::List& innermost() { return std::get<Part::List>(stack_.back()->value); }

  void add_to_open_item(PartCell part) {
    if (stack_.empty()) {
      output_.push_back(std::move(part));
    } else {
      add_to_last_item(innermost(), std::move(part));
    }
  }

  void add_item(Part::List incoming) {
    const std::uint64_t level = std::min(incoming.level, MAX_LIST_LEVEL);
    while (stack_.size() > level + 1) stack_.pop_back();
    if (stack_.size() == level + 1 && innermost().ordered != incoming.ordered) stack_.pop_back();
    std::uint64_t start = incoming.start;
    if (level == 0 && incoming.ordered) {
      const auto counter = counters_.find(incoming.num_id);
      if (start == 1 && counter != counters_.end()) start = counter->second + 1;
      counters_[incoming.num_id] = start - 1 + incoming.items.size();
    }
    if (stack_.size() < level + 1) open_list(incoming, start);
    innermost().items.push_back({std::move(incoming.items.front().front())});
  }

  void open_list(const Part::List& incoming, std::uint64_t start) {
    Part::List list;
    list.num_id = incoming.num_id;
    list.level = stack_.size();
    list.start = start;
    list.ordered = incoming.ordered;
    auto cell = std::make_shared<Part>(Part{std::move(list)});
    add_to_open_item(cell);
    stack_.push_back(std::move(cell));
  }

  std::vector<PartCell> output_;
  std::vector<PartCell> stack_;
  std::map<std::uint64_t, std::uint64_t> counters_;
};

velmora::Blocks flatten_nested(const std::vector<PartCell>& parts);

velmora::Block list_block(Part::List& list) {
  std::vector<velmora::Blocks> items;
  items.reserve(list.items.size());
  for (const auto& item : list.items) items.push_back(flatten_nested(item));
  if (!list.ordered) return velmora::BulletList{std::move(items)};
  velmora::ListAttributes attributes;
  attributes.start = static_cast<std::int64_t>(list.start);
  return velmora::OrderedList{attributes, std::move(items)};
}

velmora::Blocks flatten_nested(const std::vector<PartCell>& parts) {
  velmora::Blocks blocks;
  blocks.reserve(parts.size());
  for (const auto& part : parts) {
    if (auto* list = std::get_if<Part::List>(&part->value)) {
      blocks.push_back(list_block(*list));
    } else {
      blocks.push_back(take_block(*part));
    }
  }
  return blocks;
}

bool is_yaml(const velmora::Block& block) {
  const auto* raw = std::get_if<velmora::RawBlock>(&block);
  return raw != nullptr && raw->format == "yaml";
}

// Metadata paragraphs at the start become one front-matter block.
void merge_front_matter(velmora::Blocks& blocks) {
  std::size_t count = 0;
  std::string text;
  while (count < blocks.size() && is_yaml(blocks[count])) {
    if (count > 0) text += '\n';
    text += std::get<velmora::RawBlock>(blocks[count]).text;
    ++count;
  }
  if (count == 0) return;
  blocks.erase(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(count));
  blocks.insert(blocks.begin(), velmora::RawBlock{"latex", "---\n" + text + "\n---"});
}

bool has_bottom_border(const el::paragraph::Paragraph& paragraph) {
  const auto& borders = paragraph.property.borders;
  return borders && borders->bottom;
}

// Adds the parts a block of the body becomes.
void add_block(const ooxpack::documents::document::DocumentChild& child, ReadContext& ctx,
               std::vector<Part>& parts) {
  if (const auto* table = std::get_if<el::table::Table>(&child)) {
    parts.push_back(Part{Part::Block{convert_table(*table, ctx)}});
    return;
  }
  const auto& paragraph = std::get<el::paragraph::Paragraph>(child);
  parts.push_back(convert_paragraph(paragraph, ctx));
  if (has_bottom_border(paragraph)) parts.push_back(Part{Part::Block{velmora::HorizontalRule{}}});
}

// The parts of the body, in document order. Each block of the body is
// released once converted, so that the model and the document built from it
// are not held whole together.
std::vector<Part> convert_body(ooxpack::documents::document::Document& document,
                               ReadContext& ctx) {
  std::vector<Part> parts;
  parts.reserve(document.children.size());
  for (auto& child : document.children) {
    add_block(child, ctx, parts);
    child = el::paragraph::Paragraph{};
  }
  document.children.clear();
  document.children.shrink_to_fit();
  return parts;
}

// The parts of the package's body, each block converted as soon as it is
// read; the ReaderError of a body that cannot be read.
std::optional<ooxpack::reader::errors::ReaderError> convert_body(
    ooxpack::reader::PackageReader& package, ReadContext& ctx, std::vector<Part>& parts) {
  return package.read_body(
      [&](ooxpack::documents::document::DocumentChild child) { add_block(child, ctx, parts); });
}

// The document of the body's parts: lists nested, front matter merged, links
// to heading bookmarks rewritten.
velmora::Pandoc assemble(std::vector<Part> parts, ReadContext& ctx) {
  ListNesting nesting;
  for (Part& part : merge_code_blocks(std::move(parts))) nesting.add(std::move(part));
  velmora::Pandoc document;
  document.blocks = flatten_nested(nesting.finish());
  merge_front_matter(document.blocks);
  for (velmora::Block& block : document.blocks) ctx.walk_block(block);
  return document;
}

velmora::Blocks convert_paragraphs(const std::vector<const el::paragraph::Paragraph*>& paragraphs,
                                   ReadContext& ctx) {
  std::vector<Part> parts;
  parts.reserve(paragraphs.size());
  for (const auto* paragraph : paragraphs) parts.push_back(convert_paragraph(*paragraph, ctx));
  return flatten_parts(merge_code_blocks(std::move(parts)));
}

}  // namespace

velmora::Pandoc read(ooxpack::documents::Docx docx, const std::string& media_dir,
                     const std::string& media_url, bool convert_math) {
  ReadContext ctx(docx, media_dir, media_url, true, convert_math);
  return assemble(convert_body(docx.document(), ctx), ctx);
}

std::vector<std::string> read_images_list(ooxpack::documents::Docx docx,
                                          const std::string& media_dir,
                                          const std::string& media_url) {
  ReadContext ctx(docx, media_dir, media_url, false, false);
  convert_body(docx.document(), ctx);
  return std::move(ctx.images);
}

PackageRead<velmora::Pandoc> read(ooxpack::reader::PackageReader& package,
                                  const std::string& media_dir, const std::string& media_url,
                                  bool convert_math) {
  ReadContext ctx(package.docx(), media_dir, media_url, true, convert_math);
  std::vector<Part> parts;
  if (auto error = convert_body(package, ctx, parts)) return *error;
  return assemble(std::move(parts), ctx);
}

PackageRead<std::vector<std::string>> read_images_list(ooxpack::reader::PackageReader& package,
                                                       const std::string& media_dir,
                                                       const std::string& media_url) {
  ReadContext ctx(package.docx(), media_dir, media_url, false, false);
  std::vector<Part> parts;
  if (auto error = convert_body(package, ctx, parts)) return *error;
  return std::move(ctx.images);
}

velmora::Block convert_table(const el::table::Table& table, ReadContext& ctx) {
  if (table.rows.empty()) return velmora::Null{};
  std::vector<velmora::Row> rows;
  rows.reserve(table.rows.size());
  for (const auto& row : table.rows) {
    velmora::Row cells;
    cells.reserve(row.cells.size());
    for (const auto& cell : row.cells) cells.push_back(convert_table_cell(cell, ctx));
    rows.push_back(std::move(cells));
  }
  velmora::Table result;
  const std::size_t columns = rows.front().size();
  result.alignments.assign(columns, velmora::Alignment::AlignDefault);
  result.widths.assign(columns, 0.0);
  result.header = std::move(rows.front());
  result.rows.assign(std::make_move_iterator(rows.begin() + 1), std::make_move_iterator(rows.end()));
  return result;
}

velmora::Blocks convert_table_cell(const el::table_cell::TableCell& cell, ReadContext& ctx) {
  std::vector<const el::paragraph::Paragraph*> paragraphs;
  paragraphs.reserve(cell.children.size());
  for (const auto& content : cell.children) paragraphs.push_back(&std::get<0>(content));
  return convert_paragraphs(paragraphs, ctx);
}

velmora::Blocks convert_note(const std::vector<el::paragraph::Paragraph>& paragraphs,
                             ReadContext& ctx) {
  std::vector<const el::paragraph::Paragraph*> pointers;
  pointers.reserve(paragraphs.size());
  for (const auto& paragraph : paragraphs) pointers.push_back(&paragraph);
  return convert_paragraphs(pointers, ctx);
}

std::vector<Part> merge_code_blocks(std::vector<Part> parts) {
  std::vector<Part> merged;
  merged.reserve(parts.size());
  for (Part& part : parts) {
    velmora::Block* code = code_block_of(part);
    velmora::Block* previous = merged.empty() ? nullptr : code_block_of(merged.back());
    if (code == nullptr || previous == nullptr) {
      merged.push_back(std::move(part));
      continue;
    }
    std::string& text = std::get<velmora::CodeBlock>(*previous).text;
    std::string& next = std::get<velmora::CodeBlock>(*code).text;
    if (text.empty()) {
      text = std::move(next);
    } else {
      text += '\n';
      text += next;
    }
  }
  return merged;
}

velmora::Blocks flatten_parts(std::vector<Part> parts) {
  velmora::Blocks blocks;
  blocks.reserve(parts.size());
  for (Part& part : parts) {
    auto* list = std::get_if<Part::List>(&part.value);
    if (list == nullptr) {
      blocks.push_back(take_block(part));
      continue;
    }
    for (auto& item : list->items) {
      for (auto& cell : item) blocks.push_back(take_block(*cell));
    }
  }
  return blocks;
}

}  // namespace mirvel::reader
