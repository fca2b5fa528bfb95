// Root elements of the WordprocessingML parts and the writers of the
// package-level parts (relationships, extended and core properties).
#include <array>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::xml_builder {
namespace {

// Readers compare namespace names character by character, so a changed letter makes a different
// namespace. The arrays below hold views of these literals, which live as long as the program.
constexpr std::string_view NS_O = "urn:schemas-microsoft-com:office:office";
constexpr std::string_view NS_R =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view NS_V = "urn:schemas-microsoft-com:vml";
// The one namespace that all the root attribute lists below declare, since the root elements
// themselves carry its prefix.
constexpr std::string_view NS_W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view NS_W10 = "urn:schemas-microsoft-com:office:word";
constexpr std::string_view NS_WP =
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr std::string_view NS_WPS =
    "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
constexpr std::string_view NS_WPG =
    "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";
constexpr std::string_view NS_MC = "http://schemas.openxmlformats.org/markup-compatibility/2006";
// Its prefix is listed in mc:Ignorable of the document roots, so a reader that does not know this
// extension may skip its markup.
constexpr std::string_view NS_WP14 =
    "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing";
constexpr std::string_view NS_W14 = "http://schemas.microsoft.com/office/word/2010/wordml";
constexpr std::string_view NS_M = "http://schemas.openxmlformats.org/officeDocument/2006/math";
// Declared for the styles part alone; w15 markup in another part would need its own declaration.
constexpr std::string_view NS_W15 = "http://schemas.microsoft.com/office/word/2012/wordml";

// The root attributes shared by the document, comments, footnotes and endnotes
// parts.
constexpr std::array<Attribute, 13> DOCUMENT_ROOT_ATTRIBUTES = {{
    {"xmlns:o", NS_O},
    {"xmlns:r", NS_R},
    {"xmlns:v", NS_V},
    {"xmlns:w", NS_W},
    {"xmlns:w10", NS_W10},
    {"xmlns:wp", NS_WP},
    {"xmlns:wps", NS_WPS},
    {"xmlns:wpg", NS_WPG},
    {"xmlns:mc", NS_MC},
    {"xmlns:wp14", NS_WP14},
    {"xmlns:w14", NS_W14},
    {"xmlns:m", NS_M},
    {"mc:Ignorable", "w14 wp14"},
}};

// Each prefix named in mc:Ignorable must be declared, here w14 and w15. Adding a prefix to that
// value without its xmlns line makes the part invalid for readers that process markup
// compatibility.
constexpr std::array<Attribute, 6> STYLES_ROOT_ATTRIBUTES = {{
    {"xmlns:mc", NS_MC},
    {"xmlns:r", NS_R},
    {"xmlns:w", NS_W},
    {"xmlns:w14", NS_W14},
    {"xmlns:w15", NS_W15},
    {"mc:Ignorable", "w14 w15"},
}};

// There is no mc:Ignorable here, so extension markup in the numbering part would need both its
// namespace and that attribute added.
constexpr std::array<Attribute, 4> NUMBERING_ROOT_ATTRIBUTES = {{
    {"xmlns:r", NS_R},
    {"xmlns:o", NS_O},
    {"xmlns:v", NS_V},
    {"xmlns:w", NS_W},
}};

constexpr std::array<Attribute, 2> FONTS_ROOT_ATTRIBUTES = {{{"xmlns:w", NS_W}, {"xmlns:r", NS_R}}};

// Only w is bound, so a child with another prefix, such as r or w14, has to declare it itself.
constexpr std::array<Attribute, 1> SETTINGS_ROOT_ATTRIBUTES = {{{"xmlns:w", NS_W}}};

}  // namespace

// ---- part roots ----

XMLBuilder XMLBuilder::open_document() && {
  // Writes the start tag with the attributes in array order and leaves the root open. The caller
  // adds the content to the returned builder and ends the root with close(); the builder it was
  // called on has been moved from.
  return std::move(*this).open("w:document", DOCUMENT_ROOT_ATTRIBUTES);
}
XMLBuilder XMLBuilder::open_comments() && {
  return std::move(*this).open("w:comments", DOCUMENT_ROOT_ATTRIBUTES);
}
XMLBuilder XMLBuilder::open_footnotes() && {
  return std::move(*this).open("w:footnotes", DOCUMENT_ROOT_ATTRIBUTES);
}
XMLBuilder XMLBuilder::open_endnotes() && {
  return std::move(*this).open("w:endnotes", DOCUMENT_ROOT_ATTRIBUTES);
}
// Styles have their own list because they declare w15, which the document list does not.
XMLBuilder XMLBuilder::open_styles() && {
  return std::move(*this).open("w:styles", STYLES_ROOT_ATTRIBUTES);
}
XMLBuilder XMLBuilder::open_numbering() && {
  return std::move(*this).open("w:numbering", NUMBERING_ROOT_ATTRIBUTES);
}
XMLBuilder XMLBuilder::open_fonts() && {
  return std::move(*this).open("w:fonts", FONTS_ROOT_ATTRIBUTES);
}
XMLBuilder XMLBuilder::open_settings() && {
  return std::move(*this).open("w:settings", SETTINGS_ROOT_ATTRIBUTES);
}

// ---- relationships ----

XMLBuilder XMLBuilder::open_relationships(std::string_view ns) && {
  // The namespace is the default one, without a prefix, which is why the Relationship children
  // below carry plain names.
  return std::move(*this).open("Relationships", {{"xmlns", ns}});
}

// Writes a childless element, as in <Relationship Id="rId1" Type="..." Target="media/image1.png"
// />. The values are copied between the quotes unchanged, so the caller must pass them already
// escaped. The id is what r:id and r:embed attributes refer to, so it must be unique within its
// relationships part.
XMLBuilder XMLBuilder::relationship(std::string_view id, std::string_view type,
                                    std::string_view target) && {
  return std::move(*this).element("Relationship", {{"Id", id}, {"Type", type}, {"Target", target}});
}

// For targets outside the package, such as web links, whose mode is "External". Without the
// attribute the packaging standard takes a target as internal, which is why relationship() leaves
// it out.
XMLBuilder XMLBuilder::relationship_with_targetmode(std::string_view id, std::string_view type,
                                                    std::string_view target,
                                                    std::string_view target_mode) && {
  return std::move(*this).element(
      "Relationship",
      {{"Id", id}, {"Type", type}, {"Target", target}, {"TargetMode", target_mode}});
}

// ---- document properties ----

XMLBuilder XMLBuilder::open_properties(std::string_view ns, std::string_view vt_ns) && {
  // The default namespace covers the unprefixed property elements; vt is bound for the variant
  // types that some of them hold.
  return std::move(*this).open("Properties", {{"xmlns", ns}, {"xmlns:vt", vt_ns}});
}

// The property writers below use the cp, dc, dcterms and xsi prefixes without declaring them, so
// they belong inside this root. The five arguments are all string views and are matched by
// position alone: exchanging two would bind a prefix to the wrong namespace with no compile error.
XMLBuilder XMLBuilder::open_core_properties(std::string_view cp, std::string_view dc,
                                            std::string_view dcterms, std::string_view dcmitype,
                                            std::string_view xsi) && {
  return std::move(*this).open("cp:coreProperties", {{"xmlns:cp", cp},
                                                     {"xmlns:dc", dc},
                                                     {"xmlns:dcterms", dcterms},
                                                     {"xmlns:dcmitype", dcmitype},
                                                     {"xmlns:xsi", xsi}});
}

// The type goes into xsi:type and is itself a prefixed name, normally "dcterms:W3CDTF", so it
// relies on the dcterms and xsi declarations of the root. The date is not formatted here: the
// caller passes it in the form the type promises, such as 2020-01-31T08:00:00Z.
XMLBuilder XMLBuilder::dcterms_created(std::string_view type, std::string_view value) && {
  return std::move(*this).text_element("dcterms:created", {{"xsi:type", type}}, value);
}
XMLBuilder XMLBuilder::dcterms_modified(std::string_view type, std::string_view value) && {
  return std::move(*this).text_element("dcterms:modified", {{"xsi:type", type}}, value);
}
// An empty attribute list, as the core properties other than the two dates need no xsi:type.
XMLBuilder XMLBuilder::dc_creator(std::string_view value) && {
  return std::move(*this).text_element("dc:creator", {}, value);
}
XMLBuilder XMLBuilder::cp_last_modified_by(std::string_view value) && {
  return std::move(*this).text_element("cp:lastModifiedBy", {}, value);
}
// The revision is a number in the file but arrives here as text, so the caller does the
// conversion.
XMLBuilder XMLBuilder::cp_revision(std::string_view value) && {
  return std::move(*this).text_element("cp:revision", {}, value);
}
XMLBuilder XMLBuilder::dc_description(std::string_view value) && {
  return std::move(*this).text_element("dc:description", {}, value);
}
XMLBuilder XMLBuilder::dc_language(std::string_view value) && {
  return std::move(*this).text_element("dc:language", {}, value);
}
XMLBuilder XMLBuilder::dc_subject(std::string_view value) && {
  return std::move(*this).text_element("dc:subject", {}, value);
}
XMLBuilder XMLBuilder::dc_title(std::string_view value) && {
  return std::move(*this).text_element("dc:title", {}, value);
}

}  // namespace ooxpack::xml_builder
