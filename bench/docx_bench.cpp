// Builds (Docx::build) and zips a package whose main document part is about 20 MB of
// paragraphs and runs, and prints the throughput of each step and the peak
// memory. Usage: docx_bench [target document size in MB, default 20]
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ooxpack/documents.hpp"
#include "ooxpack/zipper.hpp"

namespace {

using ooxpack::documents::Docx;
using ooxpack::documents::elements::paragraph::Paragraph;
using ooxpack::documents::elements::run::Run;

// A deterministic paragraph: a few runs of plain, bold and styled text with
// characters that need escaping.
Paragraph make_paragraph(std::size_t n) {
  Run plain = Run().add_text("Paragraph " + std::to_string(n) +
                             " holds plain text, some <markup> & \"quotes\" to escape, ");
  Run bold = Run().add_text("a bold stretch");
  bold.run_property.bold = true;
  Run styled = Run().style("Emphasis").add_text(" and an emphasised tail.");
  return Paragraph()
      .style("Normal")
      .add_run(std::move(plain))
      .add_run(std::move(bold))
      .add_run(std::move(styled));
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long peak_memory_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const double target_mb = argc > 1 ? std::atof(argv[1]) : 20.0;
  const std::size_t target_bytes = static_cast<std::size_t>(target_mb * 1e6);
  const std::size_t paragraph_bytes = make_paragraph(0).build().size();
  const std::size_t count = target_bytes / paragraph_bytes + 1;

  Docx docx;
  auto& body = docx.document().children;
  body.reserve(count);
  for (std::size_t n = 0; n < count; ++n) body.emplace_back(make_paragraph(n));
  const double model_mb = static_cast<double>(peak_memory_kib()) / 1024.0;

  auto start = std::chrono::steady_clock::now();
  ooxpack::documents::xml_docx::XMLDocx package = docx.build();
  const double build_seconds = seconds_since(start);
  const double mb = static_cast<double>(package.document.size()) / 1e6;

  char path[] = "/tmp/docx_bench_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    std::perror("mkstemp");
    return 1;
  }
  start = std::chrono::steady_clock::now();
  const auto error = ooxpack::zipper::zip(fd, std::move(package));
  const double zip_seconds = seconds_since(start);
  unlink(path);
  if (error) {
    std::fprintf(stderr, "zip failed: %s\n", error->message.c_str());
    return 1;
  }

  std::printf("document part: %.1f MB, %zu paragraphs\n", mb, count);
  std::printf("build: %.3f s, %.1f MB/s\n", build_seconds, mb / build_seconds);
  std::printf("zip:   %.3f s, %.1f MB/s\n", zip_seconds, mb / zip_seconds);
  std::printf("peak memory: %.1f MB (%.1f MB after making the model)\n",
              static_cast<double>(peak_memory_kib()) / 1024.0, model_mb);
  return 0;
}
