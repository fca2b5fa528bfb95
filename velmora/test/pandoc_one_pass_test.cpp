// The one-pass reading of Pandoc JSON against the reading through the
// generic value: for every text, either the one-pass reading gives up or both
// give the same document, and from_json always answers as the generic reading
// does (the same document or the same failure text). The texts are a table of
// shapes and every mutation of them at every place.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document_text.hpp"
#include "velmora/error.hpp"
#include "velmora/json.hpp"
#include "velmora/pandoc.hpp"

namespace velmora {
namespace {

using test_support::read_file;
using test_support::with_blocks;

// A JSON value as written: members in text order, repeated names kept, a
// scalar as its compact text and a member name as its quoted text.
struct Node {
  enum class Kind { Scalar, Array, Object };
  Kind kind = Kind::Scalar;
  std::string scalar = "null";
  std::vector<std::pair<std::string, Node>> items;  // names empty in arrays
};

Node read_node(json::Reader& in) {
  Node node;
  std::string_view name;
  if (in.peek() == '[') {
    node.kind = Node::Kind::Array;
    in.begin_array();
    while (in.next_element()) node.items.emplace_back("", read_node(in));
  } else if (in.peek() == '{') {
    node.kind = Node::Kind::Object;
    in.begin_object();
    while (in.next_member(name)) {
      std::string quoted;
      json::append_string(quoted, name);
      node.items.emplace_back(std::move(quoted), read_node(in));
    }
  } else {
    node.scalar = json::write_compact(in.read_value());
  }
  return node;
}

Node parse_node(const std::string& text) {
  json::Reader in(text);
  Node node = read_node(in);
  in.finish();
  return node;
}

void write_node(const Node& node, std::string& out) {
  if (node.kind == Node::Kind::Scalar) {
    out += node.scalar;
    return;
  }
  bool object = node.kind == Node::Kind::Object;
  out += object ? '{' : '[';
  for (std::size_t i = 0; i < node.items.size(); ++i) {
    if (i) out += ',';
    if (object) out += node.items[i].first + ':';
    write_node(node.items[i].second, out);
  }
  out += object ? '}' : ']';
}

std::string text_of(const Node& node) {
  std::string out;
  write_node(node, out);
  return out;
}

// Every node of the tree, in document order.
void collect(Node& node, std::vector<Node*>& out) {
  out.push_back(&node);
  for (auto& item : node.items) collect(item.second, out);
}

// Values put in place of a node: every kind, the names and shapes the
// decoding treats specially (tags, positions, tag objects, unit contents).
const char* const REPLACEMENTS[] = {
    "null",
    "true",
    "0",
    "1",
    "-1",
    "2.0",
    "-0",
    "4294967296",
    "9223372036854775808",
    R"("")",
    R"("Para")",
    R"("Str")",
    R"("AlignLeft")",
    "[]",
    "{}",
    "[0]",
    R"(["Str","a"])",
    R"({"t":"Space"})",
    R"({"Para":null})",
    R"({"Para":{}})",
};

// Mutations of the node `target` inside `root`, the node numbered `number`
// in document order; each gives one text. A node takes every fourth
// replacement, starting at its number: neighbouring nodes of one kind share
// the list, which keeps the texts few.
std::vector<std::string> mutations(Node& root, Node& target, std::size_t number) {
  std::vector<std::string> out;
  Node saved = target;
  auto emit = [&](const std::function<void(Node&)>& change) {
    change(target);
    out.push_back(text_of(root));
    target = saved;
  };
  for (std::size_t i = number % 4; i < std::size(REPLACEMENTS); i += 4) {
    emit([&](Node& n) { n = parse_node(REPLACEMENTS[i]); });
  }
  emit([](Node& n) {
    Node wrapped;
    wrapped.kind = Node::Kind::Array;
    wrapped.items.emplace_back("", n);
    n = wrapped;
  });
  if (saved.kind == Node::Kind::Scalar) return out;
  emit([](Node& n) {
    n.items.push_back(n.items.empty() ? std::pair<std::string, Node>{"\"x\"", {}} : n.items.back());
  });
  emit([](Node& n) { std::reverse(n.items.begin(), n.items.end()); });
  if (!saved.items.empty()) {
    emit([](Node& n) { n.items.erase(n.items.begin()); });
    emit([](Node& n) { n.items.pop_back(); });
    // The first item again at the end: a repeated member of an object.
    emit([](Node& n) { n.items.push_back(n.items.front()); });
  }
  if (saved.kind == Node::Kind::Object) {
    emit([](Node& n) { n.items.insert(n.items.begin(), {"\"x\"", parse_node(R"([{"t":1}])")}); });
    // Member names written with escapes.
    emit([](Node& n) {
      for (auto& item : n.items) {
        if (item.first == "\"t\"") item.first = "\"\\u0074\"";
        if (item.first == "\"c\"") item.first = "\"\\u0063\"";
      }
    });
  }
  return out;
}

// The answer of a reading: the document, or the failure text.
struct Outcome {
  std::optional<Pandoc> doc;
  std::string failure;
};

Outcome outcome_of(Pandoc (*reading)(std::string_view), const std::string& text) {
  try {
    return {reading(text), ""};
  } catch (const Failure& failure) {
    return {std::nullopt, failure.what()};
  }
}

struct Tally {
  std::size_t texts = 0;
  std::size_t accepted = 0;        // by the generic reading
  std::size_t taken_one_pass = 0;  // by the one-pass reading
};

// Checks the one-pass reading against the generic one and, with
// `whole_answer`, from_json too.
void expect_agreement(const std::string& text, Tally& tally, bool whole_answer = true) {
  SCOPED_TRACE(text);
  Outcome generic = outcome_of(&Pandoc::from_json_generic, text);
  std::optional<Pandoc> one_pass = Pandoc::from_json_one_pass(text);
  ++tally.texts;
  if (generic.doc) ++tally.accepted;
  if (one_pass) {
    ++tally.taken_one_pass;
    ASSERT_TRUE(generic.doc) << generic.failure;
    EXPECT_TRUE(*one_pass == *generic.doc);
  }
  if (!whole_answer) return;
  Outcome answer = outcome_of(&Pandoc::from_json, text);
  EXPECT_EQ(answer.failure, generic.failure);
  EXPECT_EQ(answer.doc.has_value(), generic.doc.has_value());
  if (answer.doc && generic.doc) {
    EXPECT_TRUE(*answer.doc == *generic.doc);
  }
}

// Documents in the shapes the decoding accepts: tags first and last, array
// forms read directly and buffered, positions, tag objects, enumerations and
// citations in both forms, repeated and unknown members, white space.
std::vector<std::string> shapes() {
  return {
      with_blocks(R"({"t":"Para","c":[{"t":"Str","c":"a"},{"c":"b","t":"Str"}]})"),
      with_blocks(R"(["Para",[["Str","a"],{"t":"Space"}]])"),
      with_blocks(R"({"t":"BlockQuote","c":[[1,[]],{"t":{"Para":{}},"c":[]}]})"),
      with_blocks(R"({"t":{"Para":null},"c":[{"t":"SoftBreak","c":null}]})"),
      with_blocks(
          R"({"t":"Table","c":[[],[{"t":"AlignLeft","c":[1,2]},["AlignRight"],{"t":2}],[0,1.5,-2],[],[[],[[]]]]})"),
      with_blocks(R"({"t":"OrderedList","c":[[-3,["Decimal"],{"t":"Period","t":"OneParen"}],[]]})"),
      with_blocks(
          R"({"t":"Para","c":[{"t":"Cite","c":[[["k",[],[],{"t":"AuthorInText"},1,-2],{"citationHash":3,"citationId":"j","citationMode":{"t":"NormalCitation"},"citationNoteNum":0,"citationPrefix":[],"citationSuffix":[],"citationId":"i","extra":null}],[]]}]})"),
      R"({"blocks":[],"x":[1,{"y":2}],"meta":{"k":{"t":"MetaString","c":"a"},"k":{"t":"MetaBool","c":true}},"pandoc-api-version":[1,17,9],"blocks":[{"t":"Null"}]})",
      " \n{ \"pandoc-api-version\" : [ 1 , 20 ] , \"meta\" : { } , \"blocks\" : [ { \"t\" : "
      "\"HorizontalRule\" } ] } \r\n\t",
  };
}

TEST(PandocOnePass, AgreesWithTheGenericReadingOnEveryMutation) {
  // The shapes, and a document holding every variant cut into one small
  // document per block and per metadata entry (mutations of small texts are
  // quick to check).
  std::vector<std::string> bases = shapes();
  Node every_variant = parse_node(read_file(VELMORA_TEST_DATA "/every_variant.json"));
  for (const auto& [name, value] : every_variant.items) {
    for (const auto& item : value.items) {
      Node piece = every_variant;
      for (auto& [piece_name, piece_value] : piece.items) {
        if (piece_name != "\"pandoc-api-version\"") piece_value.items.clear();
        if (piece_name == name) piece_value.items.push_back(item);
      }
      bases.push_back(text_of(piece));
    }
  }
  Tally tally;
  for (const std::string& base : bases) {
    Node root = parse_node(base);
    std::vector<Node*> nodes;
    collect(root, nodes);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      // A mutation rebuilds the node it changes: its descendants move.
      nodes.clear();
      collect(root, nodes);
      for (const std::string& text : mutations(root, *nodes[i], i)) {
        // from_json is one reading or the other: its answer is checked on
        // one text in sixteen, which keeps the test quick.
        expect_agreement(text, tally, tally.texts % 16 == 0);
        if (testing::Test::HasFatalFailure()) return;
      }
    }
  }
  // The mutations reach both outcomes, and the one-pass reading takes most
  // of the accepted texts itself.
  EXPECT_GT(tally.accepted, tally.texts / 20);
  EXPECT_LT(tally.accepted, tally.texts);
  EXPECT_GT(tally.taken_one_pass, tally.accepted * 3 / 4);
}

TEST(PandocOnePass, TakesTheUsualShapesItself) {
  std::vector<std::string> texts = shapes();
  texts.push_back(read_file(VELMORA_TEST_DATA "/every_variant.json"));
  // Every object with its members in reverse order: contents before tags.
  Node reversed = parse_node(texts.back());
  std::vector<Node*> nodes;
  collect(reversed, nodes);
  for (Node* node : nodes) {
    if (node->kind == Node::Kind::Object) std::reverse(node->items.begin(), node->items.end());
  }
  texts.push_back(text_of(reversed));
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::optional<Pandoc> one_pass = Pandoc::from_json_one_pass(text);
    ASSERT_TRUE(one_pass);
    EXPECT_TRUE(*one_pass == Pandoc::from_json_generic(text));
  }
}

TEST(PandocOnePass, LeavesRepeatedTagsAndContentsToTheGenericReading) {
  const std::string texts[] = {
      with_blocks(R"({"t":"Para","c":[{"t":"Space"}],"c":[]})"),
      with_blocks(R"({"c":[],"t":"Para","c":[{"t":"Space"}]})"),
      with_blocks(R"({"t":"Plain","c":[],"t":"Para"})"),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Pandoc::from_json_one_pass(text));
    Tally tally;
    expect_agreement(text, tally);
    EXPECT_EQ(tally.accepted, 1u);
  }
}

// Nesting at the limit and one level past it, with the deepest value of
// several kinds, inside block quotes read directly and buffered.
TEST(PandocOnePass, AgreesAtTheNestingLimit) {
  const std::pair<const char*, const char*> quotes[] = {{R"({"t":"BlockQuote","c":[)", "]}"},
                                                        {R"(["BlockQuote",[)", "]]"}};
  Tally tally;
  for (int depth : {124, 125, 126}) {
    for (const char* inner : {"[]", "{}", "1", R"([{"t":"Para","c":[]}])", R"({"t":"Null"})"}) {
      for (const auto& [open, close] : quotes) {
        // The document object and its "blocks" array take two levels, each
        // block quote two more.
        std::string opening, closing;
        for (int levels = 2; levels + 2 <= depth; levels += 2) {
          opening += open;
          closing += close;
        }
        std::string text = opening + inner + closing;
        expect_agreement(with_blocks(text), tally);
        expect_agreement(with_blocks("[" + text + "]"), tally);
      }
    }
  }
  EXPECT_GT(tally.accepted, 0u);
  EXPECT_LT(tally.accepted, tally.texts);
}

}  // namespace
}  // namespace velmora
