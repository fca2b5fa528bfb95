#include "mirvel/citer/render.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <unordered_map>

#include "mirvel/citer/archive.hpp"
#include "mirvel/citer/bibtex.hpp"
#include "mirvel/citer/csl_json.hpp"
#include "mirvel/citer/locator.hpp"
#include "mirvel/citer/parse.hpp"
#include "mirvel/citer/processor.hpp"
#include "mirvel/classifier.hpp"
#include "mirvel/encoding.hpp"
#include "mirvel/failure.hpp"
#include "mirvel/io.hpp"
#include "velmora/ascii.hpp"

namespace mirvel::citer::render {
namespace {

namespace el = ooxpack::documents::elements;
using entry::Entry;

// Bibliography files larger than this are refused: no real bibliography comes
// close, and reading one must not take unbounded memory.
constexpr std::int64_t MAX_BIBLIOGRAPHY_BYTES = 64 * 1024 * 1024;

// The bibliography of one conversion: entries by key (the first entry of a
// key wins) and the alternative keys.
struct Library {
  std::vector<Entry> entries;
  std::unordered_map<std::string, std::size_t> by_key;
  entry::KeyAliases aliases;

  void add(Entry e) {
    if (by_key.emplace(e.key, entries.size()).second) entries.push_back(std::move(e));
  }

  const std::size_t* find(const std::string& key) const {
    auto alias = aliases.find(key);
    auto it = by_key.find(alias == aliases.end() ? key : alias->second);
    return it == by_key.end() ? nullptr : &it->second;
  }
};

// A regular file of at most MAX_BIBLIOGRAPHY_BYTES, read as UTF-8.
std::variant<std::string, io::IoError> read_bibliography(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return io::IoError::from_errno(errno);
  if (S_ISDIR(info.st_mode)) return io::IoError::from_errno(EISDIR);
  if (!S_ISREG(info.st_mode)) return io::IoError{0, "InvalidInput", "not a regular file"};
  if (info.st_size > MAX_BIBLIOGRAPHY_BYTES) return io::IoError::from_errno(EFBIG);
  auto text = io::read_file(path);
  if (auto* bytes = std::get_if<std::string>(&text); bytes && !encoding::is_valid_utf8(*bytes)) {
    return io::IoError::invalid_utf8();
  }
  return text;
}

std::string extension_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return "";
  std::string ext = name.substr(dot + 1);
  return encoding::is_valid_utf8(ext) ? ext : "";
}

// Adds the entries of one file; returns the warnings: the one that skips
// the file, or for BibTeX one per entry skipped or link not followed.
std::vector<std::string> add_file(const std::string& path, Library& library) {
  auto read = read_bibliography(path);
  if (auto* error = std::get_if<io::IoError>(&read))
    return {"Cannot read bibliography file: " + error->display()};
  const std::string& text = std::get<std::string>(read);
  std::string ext = extension_of(path);
  if (ext == "bib") {
    auto parsed = bibtex::parse_bibtex(text);
    std::vector<std::string> warnings;
    for (const auto& error : parsed.errors) {
      warnings.push_back("BibTeX file " + path + ", line " + std::to_string(error.line) + ": " +
                         error.message);
    }
    for (auto& e : parsed.entries) library.add(std::move(e));
    return warnings;
  }
  if (ext == "json") {
    auto loaded = csl_json::load_csl_json(text);
    if (auto* message = std::get_if<std::string>(&loaded)) return {*message};
    auto converted =
        csl_json::convert_csl_json(std::get<std::vector<csl_json::CslJsonItem>>(loaded));
    for (auto& e : converted.entries) library.add(std::move(e));
    for (auto& [alias, key] : converted.aliases) library.aliases[alias] = key;
    return {};
  }
  return {"Unsupported bibliography format: ." + ext + ". Use .json (CSL JSON) or .bib (BibTeX)"};
}

std::string inline_text(const velmora::Inlines& inlines) {
  std::string out;
  for (const auto& i : inlines) {
    if (auto* s = std::get_if<velmora::Str>(&i)) out += s->text;
    if (std::holds_alternative<velmora::Space>(i)) out += ' ';
  }
  return out;
}

bool is_web_or_doi(std::string_view url) {
  auto starts = [&](std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
      if (velmora::ascii_lower(url[i]) != scheme[i]) return false;
    }
    return true;
  };
  return starts("http://") || starts("https://") || starts("doi:");
}

el::run::Run missing_run(const std::string& text, std::string_view style) {
  return el::run::Run().add_text(text).style(style);
}

// One Cite: the items found, the keys missing, and the key endings that
// follow the rendered citation.
struct CiteWork {
  processor::CitationRequest request;
  std::vector<std::size_t> item_indices;  // into the items, one per cite
  std::vector<std::string> missing;
  std::string trailing;
  bool registered = false;
};

// Sentence-final punctuation that the key syntax takes into the key.
const std::size_t* find_with_ending(const Library& library, const std::string& key,
                                    std::string& ending) {
  if (const std::size_t* found = library.find(key)) return found;
  if (key.size() > 1 && (key.back() == '.' || key.back() == ':' || key.back() == '/')) {
    if (const std::size_t* found = library.find(key.substr(0, key.size() - 1))) {
      ending = key.substr(key.size() - 1);
      return found;
    }
  }
  return nullptr;
}

processor::CiteForm form_of(velmora::CitationMode mode) {
  switch (mode) {
    case velmora::CitationMode::AuthorInText:
      return processor::CiteForm::Prose;
    case velmora::CitationMode::SuppressAuthor:
      return processor::CiteForm::SuppressAuthor;
    case velmora::CitationMode::NormalCitation:
      break;
  }
  return processor::CiteForm::Normal;
}

std::vector<el::paragraph::ParagraphChild> children_of(const output::ElemChildren& children) {
  std::vector<el::paragraph::ParagraphChild> out;
  for (const auto& c : children) {
    for (auto& p : elem_child_to_docx(c)) out.push_back(std::move(p));
  }
  return out;
}

el::paragraph::Paragraph add_children(el::paragraph::Paragraph paragraph,
                                      std::vector<el::paragraph::ParagraphChild> children) {
  for (auto& child : children) paragraph.children.push_back(std::move(child));
  return paragraph;
}

std::vector<ooxpack::documents::document::DocumentChild> bibliography_of(
    const processor::Bibliography& bib, std::string_view heading_style) {
  std::vector<ooxpack::documents::document::DocumentChild> out;
  if (bib.items.empty()) return out;
  out.emplace_back(el::paragraph::Paragraph()
                       .style(heading_style)
                       .add_run(el::run::Run().add_text("References")));
  for (const auto& item : bib.items) {
    el::paragraph::Paragraph p;
    if (bib.hanging_indent) {
      el::indent::Indent indent;
      indent.start = 720;
      indent.special_indent = el::indent::SpecialIndent::hanging(720);
      p.property.indent = indent;
    }
    if (item.first_field) {
      p = add_children(std::move(p), children_of(*item.first_field));
      p = std::move(p).add_run(el::run::Run().add_text(" "));
    }
    out.emplace_back(add_children(std::move(p), children_of(item.content)));
  }
  return out;
}

}  // namespace

el::run::Run formatted_to_run(const output::Text& text) {
  el::run::Run run = el::run::Run().add_text(text.text);
  const auto& f = text.formatting;
  if (f.font_style == output::FontStyle::Italic) {
    run.run_property.italic = true;
    run.run_property.italic_cs = true;
  }
  if (f.font_weight == output::FontWeight::Bold) {
    run.run_property.bold = true;
    run.run_property.bold_cs = true;
  }
  if (f.text_decoration == output::TextDecoration::Underline) run.run_property.underline = "single";
  if (f.vertical_align == output::VerticalAlign::Superscript)
    run = std::move(run).vert_align("superscript");
  if (f.vertical_align == output::VerticalAlign::Subscript)
    run = std::move(run).vert_align("subscript");
  return run;
}

std::vector<el::paragraph::ParagraphChild> elem_child_to_docx(const output::ElemChild& child) {
  std::vector<el::paragraph::ParagraphChild> out;
  if (auto* text = std::get_if<output::Text>(&child)) {
    out.emplace_back(formatted_to_run(*text));
  } else if (auto* link = std::get_if<output::Link>(&child)) {
    el::run::Run run = formatted_to_run(output::Text{link->text, link->formatting});
    if (is_web_or_doi(link->url)) {
      el::hyperlink::Hyperlink h({std::move(run)});
      h.target = link->url;
      out.emplace_back(std::move(h));
    } else {
      out.emplace_back(std::move(run));
    }
  } else {
    for (const auto& c : std::get<output::Element>(child).children) {
      for (auto& p : elem_child_to_docx(c)) out.push_back(std::move(p));
    }
  }
  return out;
}

CitationResults render_citations(const velmora::Blocks& blocks,
                                 const std::vector<std::string>& bibliography_paths,
                                 std::string_view heading_style, std::string_view missing_style,
                                 std::string_view style_name) {
  std::vector<parse::CitationRefs> cites;
  parse::collect_from_blocks(blocks, cites);
  if (cites.empty()) return {};

  Library library;
  for (const auto& path : bibliography_paths) {
    for (const auto& warning : add_file(path, library)) {
      std::fprintf(stderr, "Warning: %s (file: %s)\n", warning.c_str(), path.c_str());
      std::fflush(stderr);
    }
  }

  auto archived = archive::find_style(style_name);
  if (!archived) {
    throw Failure(
        classifier::UNKNOWN,
        "Unknown citation style: " + std::string(style_name) +
            " (the names are those of the independent styles of the Citation Style Language "
            "repository, https://github.com/citation-style-language/styles, each file name without "
            "\".csl\": apa, ieee, vancouver, ...)");
  }
  if (archived->dependent)
    throw Failure(classifier::UNKNOWN,
                  "Dependent styles are not supported: " + std::string(style_name));
  style::Style style = style::parse_style(archived->text);

  CitationResults results;
  // Items of the cited entries, made once each, in first-cited order.
  std::vector<item::Item> items;
  items.reserve(library.entries.size());
  std::unordered_map<std::size_t, std::size_t> item_of_entry;
  std::vector<CiteWork> work(cites.size());
  for (std::size_t c = 0; c < cites.size(); ++c) {
    for (const velmora::Citation& citation : cites[c]) {
      std::string ending;
      const std::size_t* found = find_with_ending(library, citation.citationId, ending);
      if (!found) {
        results.warnings.push_back("Missing citation key: " + citation.citationId);
        work[c].missing.push_back(citation.citationId);
        continue;
      }
      auto [it, fresh] = item_of_entry.try_emplace(*found, items.size());
      if (fresh) items.push_back(item::from_entry(library.entries[*found]));
      work[c].trailing += ending;
      work[c].item_indices.push_back(it->second);
      processor::CiteItem cite;
      cite.prefix = inline_text(citation.citationPrefix);
      auto locator = locator::parse_locator(inline_text(citation.citationSuffix));
      cite.label = std::move(locator.label);
      cite.locator = std::move(locator.locator);
      cite.suffix = std::move(locator.suffix);
      cite.form = form_of(citation.citationMode);
      work[c].request.items.push_back(std::move(cite));
    }
  }
  // Items no longer move: point the cites at them.
  std::vector<processor::CitationRequest> requests;
  for (auto& w : work) {
    for (std::size_t i = 0; i < w.request.items.size(); ++i)
      w.request.items[i].item = &items[w.item_indices[i]];
    w.registered = !w.request.items.empty();
    if (w.registered) requests.push_back(w.request);
  }
  std::vector<const item::Item*> cited;
  cited.reserve(items.size());
  for (const auto& it : items) cited.push_back(&it);

  processor::Rendered rendered = processor::render(style, archive::find_locale, requests, cited);

  std::size_t next = 0;
  for (std::size_t c = 0; c < cites.size(); ++c) {
    std::vector<el::paragraph::ParagraphChild> runs;
    if (work[c].registered) {
      runs = children_of(rendered.citations.at(next++));
      if (!work[c].trailing.empty()) runs.emplace_back(el::run::Run().add_text(work[c].trailing));
      // A key that is not found follows the rendered citation after a space.
      for (const auto& key : work[c].missing) {
        runs.emplace_back(el::run::Run().add_text(" "));
        runs.emplace_back(missing_run("[@" + key + "]", missing_style));
      }
    } else {
      runs.emplace_back(missing_run(parse::format_cite(cites[c]), missing_style));
    }
    results.citations.push_back(std::move(runs));
  }
  if (rendered.bibliography)
    results.bibliography = bibliography_of(*rendered.bibliography, heading_style);
  return results;
}

}  // namespace mirvel::citer::render
