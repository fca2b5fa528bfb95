#include "ooxpack/reader/math.hpp"

#include <string>
#include <vector>

#include "velmora/xml_text.hpp"
#include "velmora/xml_tree.hpp"

namespace ooxpack::reader::math {

namespace {

using velmora::xml_tree::Node;
using velmora::xml_tree::NodeKind;
using xml_reader::Event;
using xml_reader::EventKind;
namespace xml_text = velmora::xml_text;

void append_name(std::string& out, const xml_reader::Name& name) {
  if (!name.prefix.empty()) out.append(name.prefix).push_back(':');
  out.append(name.local);
}

// Writes events as markup, holding back the end of each start tag until the
// next event shows whether the element is empty.
class MarkupWriter {
 public:
  void write(const Event& e) {
    if (e.kind == EventKind::EndElement && open_tag_) {
      out_ += " />";
      open_tag_ = false;
      return;
    }
    close_open_tag();
    switch (e.kind) {
      case EventKind::StartElement:
        out_.push_back('<');
        append_name(out_, e.name);
        for (const xml_reader::Attribute& a : e.attributes) {
          out_.push_back(' ');
          append_name(out_, a.name);
          out_ += "=\"";
          xml_text::append_escaped(out_, a.value, xml_text::WhiteSpace::ExactAttribute);
          out_.push_back('"');
        }
        open_tag_ = true;
        break;
      case EventKind::EndElement:
        out_ += "</";
        append_name(out_, e.name);
        out_.push_back('>');
        break;
      case EventKind::Characters:
      case EventKind::Whitespace:
        xml_text::append_escaped(out_, e.text, xml_text::WhiteSpace::ExactText);
        break;
      case EventKind::CData:
        out_ += "<![CDATA[" + e.text + "]]>";
        break;
      case EventKind::ProcessingInstruction:
        out_ += "<?";
        out_ += e.name.local;
        if (!e.text.empty()) out_ += " " + e.text;
        out_ += "?>";
        break;
      default:
        break;
    }
  }
  std::string finish() {
    close_open_tag();
    return std::move(out_);
  }

 private:
  void close_open_tag() {
    if (open_tag_) out_.push_back('>');
    open_tag_ = false;
  }
  std::string out_;
  bool open_tag_ = false;
};

// Builds the formula's tree from the same events: its `m:oMath` element as
// the root, elements and attributes by local name, adjacent text and CDATA
// as one text node, processing instructions by their target, and the whole
// of every WordprocessingML drawing left out (the text beside one joins up,
// as it does where the Office Math reader removes drawings from the text).
// Comments never arrive.
class TreeBuilder {
 public:
  explicit TreeBuilder(const xml_reader::Attributes& attributes) {
    root_.value = "oMath";
    add_attributes(root_, attributes);
    open_.push_back(&root_);
  }

  void add(const Event& e) {
    if (drawing_depth_ > 0) {
      follow_drawing(e);
      return;
    }
    switch (e.kind) {
      case EventKind::StartElement:
        start(e);
        break;
      case EventKind::EndElement:
        open_.pop_back();
        break;
      case EventKind::Characters:
      case EventKind::Whitespace:
      case EventKind::CData:
        open_.back()->append_text(e.text);
        break;
      case EventKind::ProcessingInstruction:
        open_.back()->children.push_back(
            Node{NodeKind::ProcessingInstruction, std::string(e.name.local), {}, {}});
        break;
      default:
        break;
    }
  }

  Node finish() { return std::move(root_); }

 private:
  static void add_attributes(Node& node, const xml_reader::Attributes& attributes) {
    node.attributes.reserve(attributes.size());
    for (const xml_reader::Attribute& a : attributes) {
      node.attributes.push_back(velmora::xml_tree::Attribute{std::string(a.name.local), a.value});
    }
  }

  void start(const Event& e) {
    if (e.is_start("drawing")) {
      drawing_depth_ = 1;
      return;
    }
    // Only the innermost open element gains children, so the nodes of the
    // others stay where they are while they are open.
    Node& node = open_.back()->children.emplace_back();
    node.value = e.name.local;
    add_attributes(node, e.attributes);
    open_.push_back(&node);
  }

  void follow_drawing(const Event& e) {
    if (e.kind == EventKind::StartElement) ++drawing_depth_;
    if (e.kind == EventKind::EndElement) --drawing_depth_;
  }

  Node root_;
  std::vector<Node*> open_;
  std::size_t drawing_depth_ = 0;
};

// The tree of a formula is never deeper than the element's depth in its part,
// which the pull reader bounds: every formula it delivers fits in a tree.
static_assert(xml_reader::MAX_DEPTH <= velmora::xml_tree::MAX_DEPTH);

}  // namespace

documents::elements::math::Math read(xml_reader::EventReader& reader,
                                     const xml_reader::Attributes& attributes) {
  MarkupWriter writer;
  TreeBuilder tree(attributes);
  xml_reader::ElementEvents events(reader);
  Event e;
  while (events.next(e)) {
    writer.write(e);
    tree.add(e);
  }
  return {writer.finish(), tree.finish()};
}

}  // namespace ooxpack::reader::math
