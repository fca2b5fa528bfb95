// The DOCX writer frame: the reference document and templates, the added
// styles, several documents in one package, the numbering pass and the
// separation of adjacent tables.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "analysis_support.hpp"
#include "ast_build.hpp"
#include "image_bytes.hpp"
#include "mirvel/parser.hpp"
#include "mirvel/pipeline.hpp"
#include "mirvel/pipeline/package.hpp"
#include "mirvel/pipeline/sinks.hpp"
#include "mirvel/pipeline/sources.hpp"
#include "mirvel/writer.hpp"
#include "mirvel/writer/reference_docx.hpp"
#include "mirvel/writer/reference_parts.hpp"
#include "ooxpack/reader.hpp"
#include "ooxpack/reader/numberings.hpp"
#include "ooxpack/zipper.hpp"
#include "velmora/error.hpp"
#include "writer_support.hpp"

namespace mirvel::writer {
namespace {

namespace fs = std::filesystem;
namespace el = ooxpack::documents::elements;
using namespace ast_build;
using el::paragraph::Paragraph;
using ooxpack::documents::Docx;

velmora::Pandoc document_of(velmora::Blocks blocks) {
  velmora::Pandoc document;
  document.blocks = std::move(blocks);
  return document;
}

// Writes one document and returns the model rather than a zipped package. Without a template path
// the built-in reference supplies the styles.
Docx write_blocks(velmora::Blocks blocks, const std::optional<std::string>& template_path = {}) {
  return test::written_model(document_of(std::move(blocks)), {.template_path = template_path});
}

// Keeps the order of the styles part, so comparisons with the result check the order as well as
// the set of ids.
std::vector<std::string> style_ids(const Docx& docx) {
  std::vector<std::string> ids;
  for (const auto& style : docx.styles().styles) ids.push_back(style.style_id);
  return ids;
}

// num_id of each top-level child: "p" for a paragraph without numbering,
// "t" for a table.
std::vector<std::string> body_numbering(const Docx& docx) {
  std::vector<std::string> shown;
  for (const auto& child : docx.document().children) {
    // Whatever is not a paragraph is shown as "t", so the result is only meaningful for bodies
    // whose other children are tables.
    const auto* paragraph = std::get_if<Paragraph>(&child);
    if (paragraph == nullptr) {
      shown.push_back("t");
    } else if (const auto& numbering = paragraph->property.numbering_property) {
      shown.push_back(std::to_string(*numbering->num_id));
    } else {
      shown.push_back("p");
    }
  }
  return shown;
}

using Shown = std::vector<std::string>;

// The whole list of ids is compared in order, so adding, removing or moving a style in the
// reference document means updating this list. The index used for the heading below depends on the
// same order.
TEST(WriterReference, ReadsWithItsStylesInOrderAndItsTheme) {
  auto read = ooxpack::reader::read_docx(reference_docx());
  ASSERT_TRUE(std::holds_alternative<Docx>(read));
  const Docx& docx = std::get<Docx>(read);
  const Shown expected = {"Normal",
                          "BodyText",
                          "FirstParagraph",
                          "Compact",
                          "Title",
                          "Subtitle",
                          "Author",
                          "Date",
                          "Abstract",
                          "Bibliography",
                          "Heading1",
                          "Heading2",
                          "Heading3",
                          "Heading4",
                          "Heading5",
                          "Heading6",
                          "Heading7",
                          "Heading8",
                          "Heading9",
                          "BlockText",
                          "Quote",
                          "FootnoteText",
                          "DefaultParagraphFont",
                          "Table",
                          "DefinitionTerm",
                          "Definition",
                          "Caption",
                          "TableCaption",
                          "ImageCaption",
                          "Figure",
                          "CaptionedFigure",
                          "BodyTextChar",
                          "VerbatimChar",
                          "FootnoteReference",
                          "Hyperlink",
                          "TOCHeading",
                          "SourceCode",
                          "InlineMath",
                          "DisplayMath",
                          "Metadata",
                          "SourceCodeLanguage"};
  EXPECT_EQ(style_ids(docx), expected);
  // Index 10 is Heading1, the eleventh id in the list above.
  const auto& heading = docx.styles().styles[10];
  EXPECT_EQ(heading.name(), "Heading 1");
  // Sizes are in half-points: 32 is 16 pt for the heading, and the default of 24 further down is
  // 12 pt.
  EXPECT_EQ(heading.run_property.sz, 32u);
  EXPECT_EQ(heading.run_property.color(), "4F81BD");
  EXPECT_EQ(docx.styles().doc_defaults.run_property_default.run_property.sz, 24u);
  ASSERT_TRUE(docx.theme);
  // The theme is kept as raw text, so it is searched for its colours and fonts. The fonts carry
  // their quotes so that only a whole attribute value matches.
  for (const char* colour : {"1F497D", "EEECE1", "4F81BD", "C0504D", "9BBB59", "8064A2", "4BACC6",
                             "F79646", "0000FF", "800080", "\"Calibri\"", "\"Cambria\""}) {
    EXPECT_NE(docx.theme->find(colour), std::string::npos) << colour;
  }

  const StyleMapping mapping = build_style_mapping(docx.styles().styles);
  EXPECT_EQ(mapping.quote, "Quote");
  EXPECT_EQ(mapping.source_code_language, "SourceCodeLanguage");
  EXPECT_EQ(mapping.verbatim_char, "VerbatimChar");
  EXPECT_EQ(mapping.display_math, "DisplayMath");
  // Headings are indexed from zero, so index 5 holds the style for level six.
  EXPECT_EQ(mapping.headings[5], "Heading6");
  // The mapping is built here from the reference styles alone, which have no list paragraph style,
  // so this role falls back to Normal.
  EXPECT_EQ(mapping.list_paragraph, "Normal");  // added by the frame
}

// The parts compiled in read as the packed reference document reads: the
// styles (their source text included), numbering, section properties, end
// notes and theme; of the notes and the body, which a written document
// replaces, nothing is taken.
TEST(WriterReference, PartsReadAsThePackage) {
  const Docx package = std::get<Docx>(ooxpack::reader::read_docx(reference_docx()));
  const Docx parts = reference_parts::read();
  EXPECT_TRUE(parts.styles() == package.styles());
  ASSERT_TRUE(parts.styles().source);
  // The source text is compared on its own, since written packages copy it byte for byte; equal
  // style models alone would not show that the text agrees.
  EXPECT_EQ(parts.styles().source->xml, package.styles().source->xml);
  EXPECT_TRUE(parts.numberings() == package.numberings());
  EXPECT_TRUE(parts.document().section_property == package.document().section_property);
  EXPECT_TRUE(parts.endnotes() == package.endnotes());
  EXPECT_EQ(parts.theme, package.theme);
  // The packed document does have a body, which makes the empty body of the compiled parts a real
  // difference and not a coincidence.
  EXPECT_FALSE(package.document().children.empty());
  EXPECT_TRUE(parts.document().children.empty());
  EXPECT_TRUE(parts.footnotes().footnotes.empty());
}

TEST(WriterReference, OutputKeepsStylesAndThemeButNothingElse) {
  Docx docx = write_blocks(only(para("hello")));
  Shown expected = style_ids(std::get<Docx>(ooxpack::reader::read_docx(reference_docx())));
  // The frame appends these four after the reference's own styles, in this order.
  // SourceCodeLanguage is not among them because the reference already has it.
  for (const char* added : {"ListParagraph", "RawHTML", "RawHTMLChar", "MissingCitation"}) {
    expected.push_back(added);
  }
  EXPECT_EQ(style_ids(docx), expected);
  // Only the written paragraph is there, although the reference document has a body of its own.
  ASSERT_EQ(docx.document().children.size(), 1u);
  EXPECT_TRUE(docx.footnotes().footnotes.empty());
  const auto& numberings = docx.numberings();
  // With no list in the text, the one definition left is 1000, the one used for further paragraphs
  // inside list items.
  ASSERT_EQ(numberings.abstract_numberings.size(), 1u);
  EXPECT_EQ(numberings.abstract_numberings[0].abstract_num_id, 1000u);
  const auto built = docx.build();
  // Looks in the built XML and not just in the model, so that text from the reference cannot slip
  // in while the parts are being built.
  for (const char* sample : {"heading-1", "990", "170cd2de", "Verbatim Char</w:t>"}) {
    EXPECT_EQ(built.document.find(sample), std::string::npos) << sample;
    EXPECT_EQ(built.numberings.find(sample), std::string::npos) << sample;
    EXPECT_EQ(built.footnotes.find(sample), std::string::npos) << sample;
  }
  EXPECT_EQ(built.theme, std::get<Docx>(ooxpack::reader::read_docx(reference_docx())).theme);
}

TEST(WriterStyles, RolesAreFoundByLowerCasedName) {
  // The ids differ from the role names, so a role can only be found through the style's name. The
  // last name adds letters beyond ASCII to what is lower-cased.
  std::vector<el::style::Style> styles = {
      el::style::Style("Zitat", el::style::StyleType::Paragraph).name("QUOTE"),
      el::style::Style("Berschrift2", el::style::StyleType::Paragraph).name("Heading 2"),
      el::style::Style("Early", el::style::StyleType::Character).name("Hyperlink"),
      el::style::Style("Late", el::style::StyleType::Character).name("HYPERLINK"),
      el::style::Style("Greek", el::style::StyleType::Paragraph)
          .name("\u039C\u0395\u03A4\u0391DATA")};
  const StyleMapping mapping = build_style_mapping(styles);
  EXPECT_EQ(mapping.quote, "Zitat");
  EXPECT_EQ(mapping.headings[1], "Berschrift2");
  // "Hyperlink" and "HYPERLINK" are the same name once lower-cased, and the later style in the
  // list wins.
  EXPECT_EQ(mapping.hyperlink, "Late");
  // There is no style named for heading 1 or for source code, so both roles fall back to Normal;
  // that heading 2 was found does not help heading 1.
  EXPECT_EQ(mapping.headings[0], "Normal");
  EXPECT_EQ(mapping.source_code, "Normal");
}

// The numbering format and the start override of a list instance.
struct InstanceShown {
  std::string num_fmt;
  // The list level counted from zero, so a list nested in another has level 1.
  std::uint64_t level;
  // Zero stands for an override without a start number; see instance_of.
  std::uint64_t start;
  friend bool operator==(const InstanceShown&, const InstanceShown&) = default;
};

// Builds the numbering part and reads it back, so the check covers what a package would contain.
// This also brings in the list instances, which the model keeps apart in restarts. It goes from
// the instance to its definition, and takes the format from the level that the instance overrides.
InstanceShown instance_of(const Docx& docx, const std::string& num_id) {
  const auto part = ooxpack::reader::numberings::from_xml(docx.numberings().build());
  for (const auto& instance : part.numberings) {
    if (std::to_string(instance.num_id) != num_id) continue;
    for (const auto& definition : part.abstract_numberings) {
      if (definition.abstract_num_id != instance.abstract_num_id) continue;
      // Only the first override is looked at, and at() throws if the instance has none. For the
      // nested ordered list below it names level 1, where the definition says "decimal", giving
      // {"decimal", 1, 1}.
      const auto& override = instance.level_overrides.at(0);
      return {definition.levels.at(override.ilvl).num_fmt, override.ilvl,
              override.start_override.value_or(0)};
    }
  }
  // An unknown id gives a value that matches no expected one, so the comparison fails with a
  // readable result.
  return {"none", 0, 0};
}

// Every list is numbered by an instance of its own that restarts at the
// list's start number on the list's level, nested lists included, so that no
// list continues another and a nested list shows its own kind.
TEST(WriterNumbering, EveryListHasAnInstanceOfItsOwn) {
  // One body to write, the numbering expected of its top-level children, and what some of the ids
  // in it must stand for. A case without lists leaves the instances empty.
  struct Case {
    std::string name;
    velmora::Blocks blocks;
    Shown numbering;
    std::vector<std::pair<std::string, InstanceShown>> instances;
  };
  auto item = [](std::string_view text) { return only(plain(words(text))); };
  // Makes a list item of a line of text followed by a nested list.
  auto with = [&](std::string_view text, velmora::Block list) {
    velmora::Blocks blocks = item(text);
    blocks.push_back(std::move(list));
    return blocks;
  };
  velmora::Blocks two_paras = only(para("a"));
  two_paras.push_back(para("b"));
  std::vector<Case> cases;
  cases.push_back({"two bullet lists",
                   {bullets({item("a")}), para("x"), bullets({item("b")})},
                   {"100", "p", "101"},
                   {{"100", {"bullet", 0, 1}}, {"101", {"bullet", 0, 1}}}});
  // Only the first paragraph of an item carries the list's own id. The second takes 1000, the
  // empty list, so it shows no marker of its own, and the next item returns to 100.
  cases.push_back({"one item of two paragraphs",
                   {bullets({two_paras, item("c")})},
                   {"100", "1000", "100"},
                   {{"100", {"bullet", 0, 1}}}});
  // Items of one list share an id, and the list after the paragraph gets 101 with a start of 1;
  // under id 100 it would have gone on with 3.
  cases.push_back({"ordered lists each count on their own",
                   {ordered(1, {item("a"), item("b")}), para("x"), ordered(1, {item("c")})},
                   {"100", "100", "p", "101"},
                   {{"100", {"decimal", 0, 1}}, {"101", {"decimal", 0, 1}}}});
  cases.push_back({"start numbers kept",
                   {ordered(10, {item("a")}), para("x"), ordered(3, {item("b")})},
                   {"100", "p", "101"},
                   {{"100", {"decimal", 0, 10}}, {"101", {"decimal", 0, 3}}}});
  // The children come out flat: item a, its ordered sub-list, item b, its bullet sub-list. The
  // outer list takes up 100 again after the first sub-list, and each sub-list has an id of its own
  // at level 1.
  cases.push_back(
      {"sub-lists keep their kind",
       {bullets({with("a", ordered(1, {item("x")})), with("b", bullets({item("y")}))})},
       {"100", "101", "100", "102"},
       {{"100", {"bullet", 0, 1}}, {"101", {"decimal", 1, 1}}, {"102", {"bullet", 1, 1}}}});
  // Word joins tables that follow each other directly, so a paragraph is put between the first
  // two. The second "p" is the one from the input: where a paragraph already separates two tables,
  // none is added.
  cases.push_back(
      {"tables separate",
       {table({cell("a")}, {}), table({cell("b")}, {}), para("p"), table({cell("c")}, {})},
       {"t", "p", "t", "p", "t"},
       {}});
  for (Case& c : cases) {
    // The blocks are moved out of the case, which therefore can be written only once; its name and
    // expectations are still used afterwards.
    Docx docx = write_blocks(std::move(c.blocks));
    EXPECT_EQ(body_numbering(docx), c.numbering) << c.name;
    for (const auto& [id, shown] : c.instances) {
      EXPECT_EQ(instance_of(docx, id), shown) << c.name << ": " << id;
    }
  }
}

TEST(WriterNumbering, HandedOutIdsSkipTheEmptyList) {
  velmora::Blocks blocks;
  // Ids begin at 100, so list i would get 100 + i and the list at index 900 would get 1000, which
  // is taken by the empty list. 902 lists reach past that point by two.
  for (int i = 0; i < 902; ++i) {
    blocks.push_back(bullets({only(plain(words("item")))}));
    blocks.push_back(para("between"));
  }
  const Docx docx = write_blocks(std::move(blocks));
  const Shown numbering = body_numbering(docx);
  // Each round adds two body children, so list i stands at index 2 * i. Index 899 gets 999, index
  // 900 skips to 1001 and index 901 follows with 1002.
  EXPECT_EQ(numbering[2 * 899], "999");
  EXPECT_EQ(numbering[2 * 900], "1001");
  EXPECT_EQ(numbering[2 * 901], "1002");
}

// Fixture with a folder for template files, named by process id so that parallel test processes do
// not overwrite each other's template.docx.
class WriterTemplate : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("mirvel_template_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Zips the model into a real file, because the writer takes its template by path. A result from
  // zip that tests true is an error. Each call replaces the template saved before in the same
  // test.
  std::string save(Docx docx) {
    const std::string path = (dir_ / "template.docx").string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_FALSE(ooxpack::zipper::zip(fd, docx.build()));
    return path;
  }

  fs::path dir_;
};

TEST_F(WriterTemplate, KeepsStylesAndTheListsTheyUseButNotTheBody) {
  Docx source;
  el::style::Style numbered("Numbered", el::style::StyleType::Paragraph);
  numbered = std::move(numbered).name("Numbered Heading");
  // The style refers to instance 100, the very id the writer would hand out first, so the clash
  // has to be resolved in the template's favour.
  numbered.paragraph_property.numbering_property =
      el::numbering_property::NumberingProperty{100, 0};
  source.styles().styles = {
      el::style::Style("Zitat", el::style::StyleType::Paragraph).name("Quote"), numbered};
  // Definition 1 is reached from the style through instance 100 and must survive. Definition 7 is
  // reached only through instance 5, which no style uses, so both are expected to be dropped.
  source.numberings().abstract_numberings = {
      ooxpack::documents::numberings::Numberings::create_numbering_decimal(1),
      ooxpack::documents::numberings::Numberings::create_numbering_bullet(7)};
  source.numberings().numberings = {el::numbering::Numbering(100, 1),
                                    el::numbering::Numbering(5, 7)};
  source.document().children.emplace_back(
      Paragraph().add_run(el::run::Run().add_text("template body")));
  const std::string path = save(std::move(source));

  velmora::Blocks blocks = only(quote(only(para("q"))));
  blocks.push_back(bullets({only(plain(words("item")))}));
  Docx docx = write_blocks(std::move(blocks), path);
  // The quote gets the template's own id, found through the style name "Quote".
  EXPECT_EQ(std::get<Paragraph>(docx.document().children[0]).property.style(), "Zitat");
  EXPECT_EQ(body_numbering(docx), (Shown{"p", "101"}));  // 100 belongs to the template
  // The template's instance and the one for paragraphs inside items, and the
  // written list's.
  const auto& numberings = docx.numberings();
  // Instances 100 and 1000 are here, while 101 is held in restarts. Instance 5 would have made it
  // three.
  ASSERT_EQ(numberings.numberings.size(), 2u);
  ASSERT_EQ(numberings.restarts.size(), 1u);
  EXPECT_EQ(numberings.restarts[0].num_id, 101u);
  EXPECT_EQ(numberings.numberings[0].num_id, 100u);
  EXPECT_GT(numberings.numberings[0].abstract_num_id, 1000u);  // moved off the built-in id 1
  // The definition and the instance that points at it must be renumbered together, or the
  // template's style would lose its list.
  EXPECT_EQ(numberings.abstract_numberings[0].abstract_num_id,
            numberings.numberings[0].abstract_num_id);
  const auto built = docx.build();
  EXPECT_EQ(built.document.find("template body"), std::string::npos);
}

// The styles part of the reference, the built-in one or a template, is
// written byte for byte, the added styles before its end: every property the
// style model does not carry survives.
std::string with_added_styles(const std::string& source, const Docx& written, std::size_t count) {
  std::string added;
  const auto& styles = written.styles().styles;
  for (std::size_t i = styles.size() - count; i < styles.size(); ++i) added += styles[i].build();
  const std::size_t end = source.rfind("</w:styles>");
  return source.substr(0, end) + added + source.substr(end);
}

TEST(WriterReference, StylesPartIsTheReferencesWithTheAddedStyles) {
  const Docx reference = std::get<Docx>(ooxpack::reader::read_docx(reference_docx()));
  ASSERT_TRUE(reference.styles().source);
  const std::string& source = reference.styles().source->xml;
  // Makes sure that the source really holds such properties; without them the comparison below
  // would say little about keeping them.
  for (const char* kept : {"<w:szCs w:val=\"24\"/>", "<w:lang w:val=\"en-US\"", "<w:keepNext/>",
                           "<w:outlineLvl w:val=\"1\"/>", "<w:latentStyles", "<w:tblCellMar>"}) {
    EXPECT_NE(source.find(kept), std::string::npos) << kept;
  }
  Docx docx = write_blocks(only(para("hello")));
  // Four styles are added to the built-in reference, the same four that the output test above
  // lists.
  EXPECT_EQ(docx.build().styles, with_added_styles(source, docx, 4));
}

TEST_F(WriterTemplate, KeepsEveryElementAndAttributeOfTheTemplatesStyles) {
  // A styles part full of details that a rewrite from the model could lose: a second namespace
  // with mc:Ignorable, latent styles, complex script sizes, revision ids and table cell margins.
  // Even the line break after the XML declaration has to come back unchanged.
  const std::string styles =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
      "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
      "mc:Ignorable=\"w14\"><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts "
      "w:cs=\"Arial\"/><w:szCs w:val=\"28\"/><w:lang w:val=\"de-DE\" w:bidi=\"he-IL\"/></w:rPr>"
      "</w:rPrDefault></w:docDefaults><w:latentStyles w:defQFormat=\"0\" w:count=\"371\">"
      "<w:lsdException w:name=\"heading 1\" w:uiPriority=\"9\" w:qFormat=\"1\"/></w:latentStyles>"
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name "
      "w:val=\"Normal\"/><w:qFormat/><w:rsid w:val=\"00AB12\"/><w:rPr><w:szCs "
      "w:val=\"30\"/><w14:ligatures w14:val=\"standard\"/></w:rPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"berschrift1\"><w:name w:val=\"heading "
      "1\"/><w:basedOn w:val=\"Normal\"/><w:uiPriority w:val=\"9\"/><w:pPr><w:keepNext/>"
      "<w:keepLines/><w:outlineLvl w:val=\"0\"/></w:pPr></w:style><w:style w:type=\"table\" "
      "w:styleId=\"Tabelle\"><w:name w:val=\"Table Grid\"/><w:tblPr><w:tblCellMar><w:top "
      "w:w=\"57\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar>"
      "</w:tblPr></w:style></w:styles>";
  // The text replaces the styles part after the build, so it goes into the zip exactly as written
  // above and not as the model would print it.
  auto built = Docx().build();
  built.styles = styles;
  const std::string path = (dir_ / "template.docx").string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_FALSE(ooxpack::zipper::zip(fd, std::move(built)));

  Docx docx = write_blocks(only(header(1, words("Kopf"))), path);
  // The id has no relation to the role; the match comes from the name "heading 1".
  EXPECT_EQ(std::get<Paragraph>(docx.document().children[0]).property.style(), "berschrift1");
  // Five styles and not four, because this template has no SourceCodeLanguage either and the frame
  // adds that one too.
  EXPECT_EQ(docx.build().styles, with_added_styles(styles, docx, 5));
}

TEST_F(WriterTemplate, WithoutRoleStylesEveryRoleIsNormal) {
  const std::string path = save(Docx());
  Docx docx = write_blocks(only(code_block("x")), path);
  // Only the five styles listed below are added. Source code is not one of them, so a code block
  // has to make do with Normal.
  EXPECT_EQ(std::get<Paragraph>(docx.document().children.at(0)).property.style(), "Normal");
  EXPECT_EQ(style_ids(docx), (Shown{"SourceCodeLanguage", "ListParagraph", "RawHTML", "RawHTMLChar",
                                    "MissingCitation"}));
}

TEST_F(WriterTemplate, UnusableTemplatesFailWithTheirCause) {
  std::ofstream(dir_ / "text.docx") << "not a package";
  // The message must begin with message_start followed directly by the path, and contain words
  // somewhere after that.
  struct Case {
    std::string path;
    std::string message_start;
    std::string words;
  };
  // The first two cases fail while the file is read, the third only when its content is opened as
  // a zip. For the folder just the beginning of the kind is compared, so the test does not depend
  // on which kind is reported.
  const Case cases[] = {
      {(dir_ / "missing.docx").string(), "Failed to read template ", "(kind: NotFound)"},
      {dir_.string(), "Failed to read template ", "(kind: "},
      {(dir_ / "text.docx").string(), "Failed to parse DOCX template ", "ZipError"},
  };
  for (const Case& c : cases) {
    try {
      write_blocks(only(para("x")), c.path);
      ADD_FAILURE() << c.path;
    } catch (const velmora::Failure& failure) {
      const std::string message = failure.what();
      // Searching backwards from position 0 can match only at the very start, which makes this a
      // test for a prefix.
      EXPECT_EQ(message.rfind(c.message_start + c.path, 0), 0u) << message;
      EXPECT_NE(message.find(c.words), std::string::npos) << message;
    }
  }
}

TEST(WriterDocuments, LaterDocumentsStartOnANewPageAndContinueTheCounters) {
  // An item that begins with the ballot box U+2610 and a space is written as a task, with a
  // checkbox in a structured data tag.
  auto task_list = [] {
    velmora::Inlines inlines = only(str("\u2610"));
    inlines.push_back(space());
    inlines.push_back(str("t"));
    return bullets({only(plain(std::move(inlines)))});
  };
  // Both documents get a paragraph with a footnote and a task list, so that each counter (notes,
  // lists and checkboxes) is needed in both.
  auto blocks = [&] {
    velmora::Blocks content = only(para(only(note(only(para("n"))))));
    content.push_back(task_list());
    return content;
  };
  DocumentList documents;
  documents.emplace_back(document_of(blocks()), "");
  documents.emplace_back(document_of(blocks()), "");
  Docx docx = test::written_model(std::move(documents), {});
  const auto& body = docx.document().children;
  // Two children from each document and the page break between them; no break follows the last
  // document.
  ASSERT_EQ(body.size(), 5u);
  const auto& page_break = std::get<Paragraph>(body[2]);
  EXPECT_EQ(page_break, Paragraph().add_run(el::run::Run().add_break(el::br::BreakType::Page)));
  // The middle "p" is the page break. The second document's list gets 101 and does not start over
  // at 100, since all documents share one numbering part.
  EXPECT_EQ(body_numbering(docx), (Shown{"p", "100", "p", "p", "101"}));
  ASSERT_EQ(docx.footnotes().footnotes.size(), 2u);
  EXPECT_EQ(docx.footnotes().footnotes[1].id, 2u);
  // Checkbox ids have to be unique within the package, so the second document's box continues with
  // 2.
  const auto& second_box = std::get<el::structured_data_tag::StructuredDataTag>(
      std::get<Paragraph>(body[4]).children.at(0));
  EXPECT_EQ(second_box.id, 2u);
}

// Every part of a built package, one after another, and its media.
std::string package_text(const ooxpack::documents::xml_docx::XMLDocx& p) {
  std::string all = p.content_type + p.rels + p.doc_props.app + p.doc_props.core + p.styles +
                    p.document + (p.document_spool ? p.document_spool->read() : "") + p.comments +
                    p.document_rels + p.settings + p.font_table + p.numberings +
                    (p.numberings_spool ? p.numberings_spool->read() : "") + p.footnotes +
                    (p.footnotes_spool ? p.footnotes_spool->read() : "") +
                    p.footnote_rels.value_or("-") + p.endnotes + p.theme.value_or("-");
  for (const auto& [name, bytes] : p.media) all += name + std::string(bytes.begin(), bytes.end());
  return all;
}

// Writing straight into a package, block by block, gives the package that the
// whole model builds: lists (the first starting at 3), adjacent tables, links,
// notes with links, pictures in the body and in a note, headings and tasks;
// and so does parsing and writing the Markdown block by block.
TEST(WriterPackage, WritingBlockByBlockGivesTheBuiltPackage) {
  const fs::path dir = fs::temp_directory_path() / ("mirvel_package_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const test::Bytes png = test::png(4, 2);
  std::ofstream(dir / "p.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // The link to #top comes before the heading it leads to, so a writer that sees one block at a
  // time meets the link before its target.
  const std::string markdown =
      "3. three\n4. four\n\n- a [link](https://example.com/a) to [the top](#top)\n\n"
      "# Top\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n| c |\n|---|\n| ![cell](p.png) |\n\n"
      "A note.^[With [a link](https://example.org/) and ![n](p.png).] ![body](p.png)\n\n"
      "1. one\n   - [ ] task\n\n> 7. quoted\n";
  const velmora::Pandoc document = pipeline::parse_markdown(markdown, {});
  const WriteOptions options{.directory = dir.string()};
  // The model holds the whole document before anything is built, and serves as the yardstick for
  // the two ways of streaming below.
  const auto expected = test::written_model(document, options).build();
  const pipeline::Package streamed_package = pipeline::write_document(document, options);
  const auto& streamed = streamed_package.parts().docx;
  // Keeps a copy of each block, to show at the end that parsing block by block yields the same
  // blocks as parsing all at once.
  std::vector<velmora::Block> observed;
  // The sink is used in a fixed order: start_document with the folder for its pictures, then add
  // for each block, then finish, which uses up the sink.
  pipeline::DocxSink sink(options, {});
  sink.start_document(dir.string());
  pipeline::markdown_source(markdown, {}, [&](velmora::Block block) {
    observed.push_back(block);
    sink.add(block);
  });
  const pipeline::Package parsed_and_streamed_package = std::move(sink).finish();
  const auto& parsed_and_streamed = parsed_and_streamed_package.parts().docx;
  // The pictures are read from this folder, so it may go only after all three packages are
  // finished.
  fs::remove_all(dir);
  // The three references to one picture share its media file.
  ASSERT_EQ(streamed.media.size(), 1u);
  // The streamed document parts wait in spools.
  EXPECT_TRUE(streamed.document.empty() && streamed.document_spool);
  EXPECT_TRUE(parsed_and_streamed.document.empty() && parsed_and_streamed.document_spool);
  // Links and pictures inside notes need relationships of their own, kept apart from those of the
  // body.
  EXPECT_TRUE(streamed.footnote_rels);
  EXPECT_EQ(package_text(streamed), package_text(expected));
  EXPECT_EQ(package_text(parsed_and_streamed), package_text(expected));
  EXPECT_EQ(observed, document.blocks);
}

TEST(WriterCitations, AStyleIsLookedUpOnlyForDocumentsThatCite) {
  // Naming a style does no harm to a document that cites nothing.
  EXPECT_NO_THROW(
      test::written_model(document_of(only(para("no citations here"))), {.citation_style = "apa"}));
  try {
    // The same option with an unknown name fails once there is a citation, and the message gives
    // the name as it was written.
    test::written_model(document_of(only(para("see [@doe99]"))), {.citation_style = "nonesuch"});
    ADD_FAILURE();
  } catch (const velmora::Failure& failure) {
    EXPECT_TRUE(std::string_view(failure.what()).starts_with("Unknown citation style: nonesuch ("))
        << failure.what();
  }
}

TEST(WriterMath, FormulasBecomeOfficeMathOrTeXInTheMathStyle) {
  std::optional<telemetry::JobAnalysis> job;
  // Starts a fresh analysis, so that count_of sees only what is written from here on. The second
  // emplace below replaces it and brings the count back to zero.
  job.emplace();
  velmora::Inlines inlines =
      only<velmora::Inline>(velmora::Math{velmora::MathType::InlineMath, " x^{2 "});
  inlines.push_back(velmora::Math{velmora::MathType::DisplayMath, "y^2"});
  inlines.push_back(velmora::Math{velmora::MathType::InlineMath, "  "});
  inlines.push_back(velmora::Math{velmora::MathType::DisplayMath, "\\frac{1"});
  Docx docx = write_blocks(only(para(std::move(inlines))));
  const auto& children = std::get<Paragraph>(docx.document().children.at(0)).children;
  ASSERT_EQ(children.size(), 4u);
  // The brace is never closed, so the TeX itself is written in the math style, without the blanks
  // around it: " x^{2 " becomes "x^{2".
  EXPECT_EQ(test::run_text(std::get<el::run::Run>(children[0])), "x^{2");
  EXPECT_EQ(std::get<el::run::Run>(children[0]).run_property.style(), "InlineMath");
  const auto& formula = std::get<el::math::Math>(children[1]).text;
  EXPECT_NE(formula.find("<m:sSup>"), std::string::npos) << formula;
  // The model holds only the inside of the formula, so the text must not bring an oMath element of
  // its own.
  EXPECT_EQ(formula.find("oMath"), std::string::npos) << formula;
  // A formula of blanks becomes an empty run instead of vanishing, which keeps the number of
  // children equal to the number of formulas.
  EXPECT_EQ(std::get<el::run::Run>(children[2]), el::run::Run());
  // Text that cannot be converted keeps the style of its kind, display here and inline for the
  // first formula.
  EXPECT_EQ(std::get<el::run::Run>(children[3]).run_property.style(), "DisplayMath");
  // The two unclosed formulas are counted; the blank one is not an error.
  EXPECT_EQ(test::count_of("e_math"), 2u);

  job.emplace();
  // The same broken TeX as above, but with conversion off it is not attempted, so the text gets
  // the math style and no error is counted.
  const Docx off =
      test::written_model(document_of(only(para(only(math("\\frac{1"))))), {.convert_math = false});
  EXPECT_EQ(
      std::get<el::run::Run>(std::get<Paragraph>(off.document().children.at(0)).children.at(0))
          .run_property.style(),
      "InlineMath");
  EXPECT_EQ(test::count_of("e_math"), 0u);
}

}  // namespace
}  // namespace mirvel::writer
