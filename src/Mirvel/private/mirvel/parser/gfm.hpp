#pragma once

// The GFM parser as the Markdown conversion uses it: cmark-gfm with the
// table, strikethrough and task-list extensions and footnotes, plus two inline
// syntaxes of our own, dollar math and the opening of an inline note.

#include <cmark-gfm.h>

#include <memory>
#include <string_view>

namespace mirvel::parser::gfm {

class Arena;

// A parsed document: the root node and the memory that holds the tree.
class Document {
 public:
  Document(std::unique_ptr<Arena> arena, cmark_node* root);
  Document(Document&& other) noexcept;
  Document& operator=(Document&&) = delete;
  ~Document();

  cmark_node* get() const { return root_; }

  // While one is alive, what cmark allocates on this thread (the C strings
  // of literals, iterators) comes from the document's own memory, and goes
  // with it: meanwhile no other tree may be touched on this thread.
  class Use {
   public:
    explicit Use(const Document& document);
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use();

   private:
    Arena* saved_;
  };

 private:
  std::unique_ptr<Arena> arena_;
  cmark_node* root_;
};

// A step run on the document node once the block structure is complete and
// before any inline content is parsed: the contents of paragraphs, headings
// and cells are still their Markdown text.
using BlockPass = void (*)(cmark_node* document);

// Parses the text (valid UTF-8) into a document node; `tables` switches the
// table extension (off only where the tree serves to locate code). Parses may
// run on several threads at once.
Document parse_document(std::string_view text, bool tables = true,
                        BlockPass before_inlines = nullptr);

// The node kinds the conversion tells apart, including those of the
// extensions (whose node types are only known at run time).
enum class Kind {
  Document,
  BlockQuote,
  List,
  Item,
  TaskItem,
  CodeBlock,
  HtmlBlock,
  Paragraph,
  Heading,
  ThematicBreak,
  FootnoteDefinition,
  Table,
  TableRow,
  TableCell,
  Text,
  SoftBreak,
  LineBreak,
  Code,
  HtmlInline,
  Emph,
  Strong,
  Strikethrough,
  Link,
  Image,
  FootnoteReference,
  InlineMath,
  DisplayMath,
  // "^[": an inline note runs from here to the matching "]" among the
  // following siblings.
  NoteOpener,
  Other,
};

Kind kind_of(cmark_node* node);

// The TeX text of a math node.
std::string_view math_text(cmark_node* node);

// Whether a task item's box is ticked.
bool task_checked(cmark_node* node);

}  // namespace mirvel::parser::gfm
