#include "ooxpack/reader/math.hpp"

#include "velmora/xml_text.hpp"

namespace ooxpack::reader::math {

namespace {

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

}  // namespace

documents::elements::math::Math read(xml_reader::EventReader& reader,
                                     const xml_reader::Attributes&) {
  MarkupWriter writer;
  xml_reader::ElementEvents events(reader);
  Event e;
  while (events.next(e)) writer.write(e);
  return {writer.finish()};
}

}  // namespace ooxpack::reader::math
