#pragma once

// The variables of CSL 1.0.2 and the form of value each takes.

#include <optional>
#include <string_view>

namespace mirvel::citer::variables {

enum class Form { Text, Number, Date, Names };

// The form of the CSL variable of this name, or nothing for a name that is
// no CSL variable. Names are matched exactly ("DOI", "archive_location").
std::optional<Form> form_of(std::string_view name);

// Whether the processor makes the variable itself for each citation
// ("citation-number", "locator", "year-suffix", ...), so that no input holds it.
bool is_made_by_processor(std::string_view name);

}  // namespace mirvel::citer::variables
