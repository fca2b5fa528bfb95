#include "mirvel/citer/locale.hpp"

namespace mirvel::citer::processor {

namespace {

std::string term_key(std::string_view name, std::string_view form, std::string_view gender) {
  std::string key(name);
  key += '\x1f';
  key += form;
  key += '\x1f';
  key += gender;
  return key;
}

Locale read_locale(const Node& node) {
  Locale locale;
  locale.language = node.attr_or("lang", "");
  for (const auto& child : node.children) {
    if (child.name == "style-options") {
      if (auto v = child.attr("punctuation-in-quote")) locale.punctuation_in_quote = *v == "true";
      if (auto v = child.attr("limit-day-ordinals-to-day-1"))
        locale.limit_day_ordinals = *v == "true";
    } else if (child.name == "date") {
      locale.dates[child.attr_or("form", "text")] = child;
    } else if (child.name == "terms") {
      for (const auto& t : child.children) {
        if (t.name != "term") continue;
        Term term;
        const Node* single = t.child("single");
        const Node* multiple = t.child("multiple");
        // A term holding only the layout of its XML (a line break and its
        // indentation) is an empty term.
        auto text_of = [](const std::string& text) {
          bool layout = text.find('\n') != std::string::npos &&
                        text.find_first_not_of(" \t\r\n") == std::string::npos;
          return layout ? std::string() : text;
        };
        term.single = text_of(single ? single->text : t.text);
        term.multiple = multiple ? text_of(multiple->text) : term.single;
        term.match = t.attr_or("match", "");
        term.gender = t.attr_or("gender", "");
        locale.terms[term_key(t.attr_or("name", ""), t.attr_or("form", "long"),
                              t.attr_or("gender-form", ""))] = std::move(term);
      }
    }
  }
  return locale;
}

}  // namespace

Locales::Locales(const style::Style& style, const LocaleSource& source, std::string_view language)
    : language_(language) {
  std::string lang(language);
  std::string primary = lang.substr(0, lang.find('-'));
  // In-style locales: the exact language, then its primary language, then
  // those without a language.
  for (const auto* wanted : {&lang, &primary}) {
    for (const auto& c : style.root.children) {
      if (c.name == "locale" && c.attr_or("lang", "") == *wanted) chain_.push_back(read_locale(c));
    }
  }
  for (const auto& c : style.root.children) {
    if (c.name == "locale" && !c.attr("lang")) chain_.push_back(read_locale(c));
  }
  for (const std::string& file_lang : {lang, std::string("en-US")}) {
    if (auto text = source(file_lang)) {
      chain_.push_back(read_locale(style::parse_xml(*text)));
    }
  }
}

const Term* Locales::term(std::string_view name, std::string_view form,
                          std::string_view gender) const {
  static const std::map<std::string_view, std::vector<std::string_view>> fallbacks = {
      {"long", {"long"}},
      {"short", {"short", "long"}},
      {"verb", {"verb", "long"}},
      {"verb-short", {"verb-short", "verb", "long"}},
      {"symbol", {"symbol", "short", "long"}},
  };
  auto it = fallbacks.find(form);
  const auto& forms = it == fallbacks.end() ? fallbacks.at("long") : it->second;
  for (auto f : forms) {
    for (const auto& locale : chain_) {
      auto found = locale.terms.find(term_key(name, f, gender));
      if (found != locale.terms.end()) return &found->second;
      if (!gender.empty()) {
        found = locale.terms.find(term_key(name, f, ""));
        if (found != locale.terms.end()) return &found->second;
      }
    }
  }
  return nullptr;
}

// A term defined in exactly this form, without falling back to others.
// The ordinal suffixes come from one locale: the first that defines any
// of them ("ordinal", "ordinal-00" to "ordinal-99"), so that a style's own
// set is not mixed with a locale file's.
const Term* Locales::ordinal_term(std::string_view name, std::string_view gender) const {
  for (const auto& locale : chain_) {
    auto first = locale.terms.lower_bound("ordinal");
    bool defines = first != locale.terms.end() && first->first.rfind("ordinal", 0) == 0 &&
                   first->first.size() > 7 && (first->first[7] == '\x1f' || first->first[7] == '-');
    if (!defines) continue;
    auto found = locale.terms.find(term_key(name, "long", gender));
    if (found == locale.terms.end() && !gender.empty())
      found = locale.terms.find(term_key(name, "long", ""));
    return found == locale.terms.end() ? nullptr : &found->second;
  }
  return nullptr;
}

const Term* Locales::term_in_form(std::string_view name, std::string_view form) const {
  for (const auto& locale : chain_) {
    auto found = locale.terms.find(term_key(name, form, ""));
    if (found != locale.terms.end()) return &found->second;
  }
  return nullptr;
}

std::string Locales::term_text(std::string_view name, std::string_view form, bool plural) const {
  const Term* t = term(name, form);
  if (!t) return "";
  return plural ? t->multiple : t->single;
}

const Node* Locales::date_format(std::string_view form) const {
  for (const auto& locale : chain_) {
    auto it = locale.dates.find(std::string(form));
    if (it != locale.dates.end()) return &it->second;
  }
  return nullptr;
}

bool Locales::punctuation_in_quote() const {
  for (const auto& locale : chain_) {
    if (locale.punctuation_in_quote) return *locale.punctuation_in_quote;
  }
  return false;
}

bool Locales::limit_day_ordinals() const {
  for (const auto& locale : chain_) {
    if (locale.limit_day_ordinals) return *locale.limit_day_ordinals;
  }
  return false;
}

}  // namespace mirvel::citer::processor
