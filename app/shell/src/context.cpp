/*
 * Checks the compiled-in icon and page and bundles them into a Context, on a thread with its own
 * stack size. The worker reports through a ContextJob on the caller's stack; the caller joins it
 * before reading the result, so no lock is needed.
 */
#include "tavlore/context.hpp"

#include <pthread.h>

#include <cstring>
#include <optional>
#include <string>

namespace tavlore {

Context create_context(const assets::AssetSet& page) {
  std::string_view icon = window_icon_rgba();
  if (icon.size() != WINDOW_ICON_SIZE * WINDOW_ICON_SIZE * 4)
    throw std::runtime_error("the window icon is damaged");
  if (!page.look_up("/index.html")) throw std::runtime_error("the embedded page has no index.html");
  // The Context only points at the page and the icon's pixels, so the asset set must outlive it.
  return Context{&page, {reinterpret_cast<const unsigned char*>(icon.data()), icon.size()}};
}

namespace {

struct ContextJob {
  const assets::AssetSet* page;
  std::optional<Context> context;
  std::string failure;
};

void* create_on_thread(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  // An exception leaving a thread's start function would end the program, so its text is carried
  // back instead.
  try {
    job->context = create_context(*job->page);
  } catch (const std::exception& e) {
    job->failure = e.what();
  }
  return nullptr;
}

}  // namespace

Context create_context_on_thread(const assets::AssetSet& page) {
  ContextJob job{&page, std::nullopt, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, CONTEXT_THREAD_STACK);
  pthread_t thread;
  int error = pthread_create(&thread, &attributes, create_on_thread, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0)
    throw StartFailure("unable to create thread with 8MiB stack: " +
                       std::string(std::strerror(error)));
  pthread_setname_np(thread, "context");
  pthread_join(thread, nullptr);
  if (!job.context)
    throw StartFailure("the generated context failed during its creation: " + job.failure);
  return *job.context;
}

}  // namespace tavlore
