#include "mirvel/telemetry/properties.hpp"

#include <limits>
#include <string>
#include <utility>

#include "mirvel/unicode_text.hpp"

namespace mirvel::telemetry {
namespace {

constexpr std::size_t MAX_ANALYSIS_TEXT_CHARS = 256;

// The map of the calling thread's current job, and the map the last job to end left.
struct ThreadJobs {
  json::Object* current = nullptr;
  json::Object left;
};

ThreadJobs& thread_jobs() {
  thread_local ThreadJobs jobs;
  return jobs;
}

// The current job's map; none outside a job.
json::Object* recording() {
  return thread_jobs().current;
}

// The map the next event takes.
json::Object& to_take() {
  ThreadJobs& jobs = thread_jobs();
  return jobs.current != nullptr ? *jobs.current : jobs.left;
}

// Stores under the capacity rule: an existing key is always replaced, a new key only while the
// map has room. Nothing outside a job.
void store(std::string_view key, json::Value value) {
  json::Object* recorded = recording();
  if (recorded == nullptr) return;
  json::Object& map = *recorded;
  if (json::Value* present = map.find(key)) {
    *present = std::move(value);
  } else if (map.size() < MAX_ANALYSIS_ENTRIES) {
    map.set(std::string(key), std::move(value));
  }
}

}  // namespace

std::string_view truncate_chars(std::string_view text, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t count = 0; count < n && pos < text.size(); ++count) {
    unicode_text::next_code_point(text, pos);
  }
  return text.substr(0, pos);
}

void record_analysis(std::string_view key, std::string_view value) {
  store(key, std::string(truncate_chars(value, MAX_ANALYSIS_TEXT_CHARS)));
}

void record_analysis_number(std::string_view key, std::uint64_t value) {
  store(key, value);
}

void increment_analysis(std::string_view key, std::uint64_t amount) {
  std::uint64_t present = 0;
  const json::Object* recorded = recording();
  if (recorded == nullptr) return;
  if (const json::Value* stored = recorded->find(key)) {
    if (const auto* number = stored->get_if<std::uint64_t>()) present = *number;
  }
  const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
  store(key, present > limit - amount ? limit : present + amount);
}

JobAnalysis::JobAnalysis() : outer_(thread_jobs().current) {
  thread_jobs().current = &properties_;
}

JobAnalysis::~JobAnalysis() {
  ThreadJobs& jobs = thread_jobs();
  jobs.current = outer_;
  jobs.left = std::move(properties_);
}

const json::Object& analysis() {
  return to_take();
}

json::Object take_analysis() {
  return std::exchange(to_take(), json::Object());
}

}  // namespace mirvel::telemetry
