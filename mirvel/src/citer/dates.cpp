#include "mirvel/citer/engine.hpp"
#include "mirvel/citer/numbers.hpp"

namespace mirvel::citer::processor {

std::string Engine::month_term(int month, const std::string& form) {
  char key[16];
  std::snprintf(key, sizeof key, "month-%02d", month);
  return locales_.term_text(key, form == "short" ? "short" : "long");
}

Piece Engine::date_part(const Node& part, const DateParts& date, Context& ctx) {
  std::string name = part.attr_or("name", "");
  std::string form = part.attr_or("form", name == "year"    ? "long"
                                          : name == "month" ? "long"
                                                            : "numeric");
  std::string text;
  if (name == "year") {
    if (!date.has_year) return {};
    int year = date.year;
    if (year < 0) {
      text = std::to_string(-year) + locales_.term_text("bc");
    } else if (year < 1000 && year > 0) {
      text = std::to_string(year) + locales_.term_text("ad");
    } else {
      text = form == "short" ? std::to_string(year % 100) : std::to_string(year);
      if (form == "short" && year % 100 < 10) text = "0" + text;
    }
    if (ctx.implicit_year_suffix && !ctx.year_suffix_done && ctx.state && ctx.state->year_suffix) {
      text += year_suffix_text(ctx.state->year_suffix);
      ctx.year_suffix_done = true;
    }
  } else if (name == "month") {
    if (date.month == 0 && date.season == 0) return {};
    if (date.month == 0) {
      text = locales_.term_text("season-0" + std::to_string(date.season));
    } else if (form == "numeric") {
      text = std::to_string(date.month);
    } else if (form == "numeric-leading-zeros") {
      text = (date.month < 10 ? "0" : "") + std::to_string(date.month);
    } else {
      text = month_term(date.month, form);
    }
  } else if (name == "day") {
    if (date.day == 0) return {};
    if (form == "numeric-leading-zeros") {
      text = (date.day < 10 ? "0" : "") + std::to_string(date.day);
    } else if (form == "ordinal" && (!locales_.limit_day_ordinals() || date.day == 1)) {
      text = ordinal(date.day, false, "");
    } else {
      text = std::to_string(date.day);
    }
  }
  Piece p = leaf(text);
  return decorate(std::move(p), part, ctx);
}

// The date-part elements to render: the locale's for a localized date
// (with the style's overrides), or the element's own.
std::vector<Node> Engine::date_parts_of(const Node& node) {
  auto form = node.attr("form");
  if (!form) {
    std::vector<Node> parts;
    for (const auto& c : node.children) {
      if (c.name == "date-part") parts.push_back(c);
    }
    return parts;
  }
  const Node* format = locales_.date_format(*form);
  if (!format) return {};
  std::string wanted = node.attr_or("date-parts", "year-month-day");
  std::vector<Node> parts;
  for (const auto& c : format->children) {
    if (c.name != "date-part") continue;
    std::string name = c.attr_or("name", "");
    if (name == "day" && wanted != "year-month-day") continue;
    if (name == "month" && wanted == "year") continue;
    Node part = c;
    for (const auto& o : node.children) {
      if (o.name != "date-part" || o.attr_or("name", "") != name) continue;
      for (const auto& [k, v] : o.attributes) {
        if (k == "prefix" || k == "suffix") continue;
        bool replaced = false;
        for (auto& [pk, pv] : part.attributes) {
          if (pk == k) {
            pv = v;
            replaced = true;
          }
        }
        if (!replaced) part.attributes.emplace_back(k, v);
      }
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

Piece Engine::render_one_date(const std::vector<Node>& parts, const DateParts& date, Context& ctx,
                              const std::string& delimiter) {
  std::vector<Piece> pieces;
  for (const auto& part : parts) pieces.push_back(date_part(part, date, ctx));
  return join(std::move(pieces), delimiter);
}

Piece Engine::render_date(const Node& node, Context& ctx) {
  std::string var = node.attr_or("variable", "");
  ++ctx.vars_called;
  if (ctx.substituted.count(var)) return {};
  auto it = ctx.item->dates.find(var);
  if (it == ctx.item->dates.end()) return {};
  if (ctx.in_substitute) ctx.substitute_shown.insert(var);
  const DateValue& value = it->second;
  Piece content;
  const Node* format = node.attr("form") ? locales_.date_format(*node.attr("form")) : nullptr;
  std::string delimiter = format ? format->attr_or("delimiter", "") : node.attr_or("delimiter", "");
  if (!value.literal.empty() && value.parts.empty()) {
    content = leaf(value.literal);
  } else if (value.parts.empty() || !value.parts[0].has_year) {
    return {};
  } else {
    auto parts = date_parts_of(node);
    if (ctx.mode == Mode::Sort) {
      auto shows = [&](const char* name) {
        return std::any_of(parts.begin(), parts.end(),
                           [&](const Node& part) { return part.attr_or("name", "") == name; });
      };
      content = leaf(sort_key_of(value, shows("month"), shows("day")));
      ctx.sort_key_has_date = true;
    } else if (value.parts.size() == 1 || same_date(value.parts[0], value.parts[1])) {
      content = render_one_date(parts, value.parts[0], ctx, delimiter);
    } else {
      content = render_range(parts, value.parts[0], value.parts[1], ctx, delimiter);
    }
  }
  // A date whose parts are all absent (a month of a year-only date) is
  // empty for its group.
  if (is_empty(content)) return {};
  ++ctx.vars_rendered;
  // A year suffix follows the first year of the date when no text variable
  // renders it.
  return decorate(std::move(content), node, ctx);
}

bool Engine::same_date(const DateParts& a, const DateParts& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.season == b.season;
}

Piece Engine::render_range(const std::vector<Node>& all_parts, const DateParts& a,
                           const DateParts& b, Context& ctx, const std::string& delimiter) {
  // Parts that neither date has play no part in the range.
  std::vector<Node> parts;
  for (const auto& p : all_parts) {
    std::string name = p.attr_or("name", "");
    if (name == "day" && a.day == 0 && b.day == 0) continue;
    if (name == "month" && a.month == 0 && b.month == 0 && a.season == 0 && b.season == 0) continue;
    parts.push_back(p);
  }
  // The largest part that differs decides which parts are shared.
  std::string largest = a.year != b.year                               ? "year"
                        : (a.month != b.month || a.season != b.season) ? "month"
                                                                       : "day";
  std::string range_delimiter = "\xE2\x80\x93";
  for (const auto& p : parts) {
    if (p.attr_or("name", "") == largest)
      range_delimiter = p.attr_or("range-delimiter", range_delimiter);
  }
  if (!b.has_year) {
    // An open range: "1987–".
    return group_of({render_one_date(parts, a, ctx, delimiter), leaf(range_delimiter)});
  }
  if (largest == "year") {
    Piece first = render_one_date(parts, a, ctx, delimiter);
    Piece second = render_one_date(parts, b, ctx, delimiter);
    return group_of({std::move(first), leaf(range_delimiter), std::move(second)});
  }
  // Render the differing parts of both dates around the delimiter, the
  // shared ones once.
  auto differs = [&](const std::string& name) {
    if (largest == "month") return name == "month" || name == "day";
    return name == "day";
  };
  std::vector<Piece> pieces;
  std::size_t i = 0;
  while (i < parts.size()) {
    if (!differs(parts[i].attr_or("name", ""))) {
      pieces.push_back(date_part(parts[i], a, ctx));
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < parts.size() && differs(parts[j].attr_or("name", ""))) ++j;
    std::vector<Node> run(parts.begin() + static_cast<long>(i),
                          parts.begin() + static_cast<long>(j));
    // The affixes at the run's edges go outside the range.
    Node first_node = run.front();
    Node last_node = run.back();
    std::string outer_prefix = first_node.attr_or("prefix", "");
    std::string outer_suffix = last_node.attr_or("suffix", "");
    auto strip = [](std::vector<Node>& nodes, bool front) {
      Node& n = front ? nodes.front() : nodes.back();
      for (auto& [k, v] : n.attributes) {
        if (k == (front ? "prefix" : "suffix")) v.clear();
      }
    };
    strip(run, true);
    strip(run, false);
    Piece left = render_one_date(run, a, ctx, delimiter);
    Piece right = render_one_date(run, b, ctx, delimiter);
    pieces.push_back(group_of({leaf(outer_prefix), std::move(left), leaf(range_delimiter),
                               std::move(right), leaf(outer_suffix)}));
    i = j;
  }
  return join(std::move(pieces), delimiter);
}

// The sort key of a date: fixed-width digits, years before the common
// era first. A date element in a macro keys only on the parts it shows
// (`with_month`, `with_day`).
std::string Engine::sort_key_of(const DateValue& value, bool with_month, bool with_day) {
  if (value.parts.empty()) return value.literal;
  auto key_of = [&](const DateParts& d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%09d%02d%02d", d.year < 0 ? '0' : '1',
                  d.year < 0 ? 1000000000 + d.year : d.year, with_month ? d.month : 0,
                  with_day ? d.day : 0);
    return std::string(buf);
  };
  std::string key = key_of(value.parts[0]);
  if (value.parts.size() > 1) key += key_of(value.parts[1]);
  return key;
}

}  // namespace mirvel::citer::processor
