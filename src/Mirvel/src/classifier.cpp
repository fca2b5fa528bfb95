#include "mirvel/classifier.hpp"

#include <array>
#include <string_view>

namespace mirvel::classifier {
namespace {

struct Rule {
  std::string_view category;
  std::string_view substring;
};

// Tested in this order; the first substring found anywhere in the message
// decides. The file-locked texts cover the sharing-violation error in its
// display and debug forms and as localised editions of the system word it.
// Error number 32 is the sharing violation only where the system numbers it
// so; here it is a broken pipe, which the kind names and no rule matches.
constexpr auto RULES = std::to_array<Rule>({
#if defined(_WIN32)
  {"file-locked", "os error 32"}, {"file-locked", "code: 32,"},
#endif
      {"file-locked", "used by another process"},
      {"file-locked",
       "ne peut pas accéder au fichier car ce fichier est utilisé par un autre processus"},
      {"file-locked", "används av en annan process"}, {"file-locked", "另一个程序正在使用此文件"},
      {"file-locked", "另一個程序使用"},
      {"file-locked", "не может получить доступ к файлу, так как этот файл занят другим процессом"},
      {"file-locked", "別のプロセスが使用中"},
      {"invalid-markdown-format", "is not a valid Markdown file"},
      {"invalid-docx-format", "ZipError"},
      {"invalid-docx-format", "Could not find central directory end"},
      {"invalid-docx-format", "Invalid zip header"},
      {"invalid-docx-format", "Failed to parse DOCX"}, {"invalid-docx-format", "ParseIntError"},
      {"invalid-docx-format", "ParseFloatError"},
      {"invalid-docx-format", "Error parsing XML: an unknown namespace prefix"},
      {"file-not-found", "kind: NotFound"},
      {"file-not-found", "system cannot find the file specified"},
      {"file-not-found", "No such file or directory"},
      {"permission-denied", "kind: PermissionDenied"},
      {"permission-denied", "Operation not permitted"}, {"permission-denied", "Access is denied"},
});

}  // namespace

std::string_view classify(std::string_view message) {
  for (const Rule& rule : RULES) {
    if (message.find(rule.substring) != std::string_view::npos) return rule.category;
  }
  return "unknown";
}

}  // namespace mirvel::classifier
