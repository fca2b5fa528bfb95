#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/ast.hpp"

namespace velmora {

// Receives the top-level blocks of a document one by one, in order: the one
// form in which a source hands on the document it reads or makes.
using BlockSink = std::function<void(Block)>;

// A whole document: metadata, blocks and the Pandoc API version it claims.
struct Pandoc {
  Meta meta;
  Blocks blocks;
  std::vector<std::uint32_t> pandoc_api_version = {1, 20};

  bool operator==(const Pandoc&) const = default;

  // The compact Pandoc JSON text of the document.
  std::string to_json() const;

  // Reads Pandoc JSON text; throws Failure with the exact message of the
  // first problem found (syntax, root shape, decoding, version).
  static Pandoc from_json(std::string_view text);

  // The two readings from_json is made of. The first decodes the text in
  // one pass, straight from its tokens, and gives nothing at the first
  // problem (or at a rare shape it leaves to the second); the second parses
  // the text into a generic JSON value and decodes that, and is the one that
  // finds the exact failure. Both give the same document for any text the
  // first accepts.
  static std::optional<Pandoc> from_json_one_pass(std::string_view text);
  static Pandoc from_json_generic(std::string_view text);
};

// Appends the compact JSON text of one block, as it stands in a document's "blocks" array.
void append_json(std::string& out, const Block& block);

// Takes the text written so far and empties the buffer it is in.
using JsonSpill = std::function<void(std::string&)>;

// How the texts of a block's Strs are written. `AsTheyAre`: each Str as
// one Str. `SplitAtSpaces`, for a block whose words were kept joined (a
// stretch of words one Str, a space between them as " "): each such text as
// the words and spaces it joins, every " " a Space and every stretch between
// them a Str, as the block would have held them split. The content of an
// Image is written as it stands: a description is one text, spaces and all,
// however the words around it are kept.
enum class JsonWords { AsTheyAre, SplitAtSpaces };

// Appends the same text, handing `out` to `spill` whenever it holds `piece`
// bytes or more between two elements of a list: the text of a large block (a
// table whose cell holds many paragraphs, a paragraph of many words) is then
// never held whole. `out` may still hold text when the block is written.
void append_json(std::string& out, const Block& block, std::size_t piece, const JsonSpill& spill,
                 JsonWords words = JsonWords::AsTheyAre);

}  // namespace velmora
