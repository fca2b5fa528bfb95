#include "mirvel/parser/cmark_internals.hpp"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace mirvel::parser::cmark_internals {

namespace {

// The memory cmark allocates from on this thread: the arena of the parse
// under way or of the document in use, if any. Reached at every allocation,
// on x86-64 through a TLS descriptor (the build's -mtls-dialect=gnu2): like
// every thread-local of the library it keeps the dynamic model, because hosts
// open the library at run time (dlopen, ctypes), where the loader refuses a
// library whose thread-locals need the static block.
thread_local Arena* current_arena = nullptr;

// Heap blocks alive in the whole process.
std::atomic<std::size_t> live_heap_blocks{0};

// The bytes arenas hold in the whole process (slabs and large blocks), and the
// most they held since the peak was last reset.
std::atomic<std::size_t> held_bytes{0};
std::atomic<std::size_t> held_peak{0};

void hold(std::size_t bytes) {
  const std::size_t now = held_bytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  std::size_t peak = held_peak.load(std::memory_order_relaxed);
  while (now > peak && !held_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

void unhold(std::size_t bytes) {
  held_bytes.fetch_sub(bytes, std::memory_order_relaxed);
}

[[noreturn]] void out_of_memory() {
  std::fputs("[cmark] out of memory, aborting\n", stderr);
  std::abort();
}

Link* link_of(void* p) {
  return reinterpret_cast<Link*>(header_of(p)) - 1;
}

void unlink(Link* link) {
  link->previous->next = link->next;
  link->next->previous = link->previous;
}

void* heap_allocate(std::size_t size) {
  if (size > LARGEST_BLOCK) out_of_memory();
  auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size));
  if (header == nullptr) out_of_memory();
  *header = Header::of(BlockKind::Heap, size);
  live_heap_blocks.fetch_add(1, std::memory_order_relaxed);
  return header + 1;
}

void* allocate(std::size_t size) {
  if (current_arena == nullptr) return heap_allocate(size);
  if (size <= LARGEST_SMALL) return current_arena->allocate(size);
  return current_arena->allocate_large(size);
}

}  // namespace

// A small block goes back to the current arena, which is its own: the
// parse's, or the document's in use or being freed. Outside of those it
// waits for the document.
void release(void* p) {
  if (p == nullptr) return;
  Header* header = header_of(p);
  switch (header->kind()) {
    case BlockKind::Small:
      if (current_arena != nullptr) current_arena->release_small(p);
      break;
    case BlockKind::Large:
      unhold(header->size());
      unlink(link_of(p));
      std::free(link_of(p));
      break;
    case BlockKind::Heap:
      live_heap_blocks.fetch_sub(1, std::memory_order_relaxed);
      std::free(header);
      break;
  }
}

namespace {

void* arena_calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) out_of_memory();
  void* p = allocate(count * size);
  std::memset(p, 0, count * size);
  return p;
}

void* arena_realloc(void* p, std::size_t size) {
  if (p == nullptr) return allocate(size);
  Header* header = header_of(p);
  if (size <= header->size()) return p;
  if (size > LARGEST_BLOCK) out_of_memory();
  if (header->kind() == BlockKind::Heap) {
    header = static_cast<Header*>(std::realloc(header, sizeof(Header) + size));
    if (header == nullptr) out_of_memory();
    *header = Header::of(BlockKind::Heap, size);
    return header + 1;
  }
  if (header->kind() == BlockKind::Large) {
    // Stays in its arena's list, at its new place.
    Link* link = link_of(p);
    Link* previous = link->previous;
    hold(size - header->size());
    unlink(link);
    link = static_cast<Link*>(std::realloc(link, sizeof(Link) + sizeof(Header) + size));
    if (link == nullptr) out_of_memory();
    link->previous = previous;
    link->next = previous->next;
    previous->next->previous = link;
    previous->next = link;
    header = reinterpret_cast<Header*>(link + 1);
    *header = Header::of(BlockKind::Large, size);
    return header + 1;
  }
  void* moved = allocate(size);
  std::memcpy(moved, p, header->size());
  release(p);
  return moved;
}

}  // namespace

cmark_mem arena_mem = {arena_calloc, arena_realloc, release};

namespace {

// Slabs of finished parses kept for the next parse, up to SLAB_CACHE_BYTES
// on each thread: memory taken afresh from the system has to be faulted in
// page by page, which costs as much as parsing and, on several threads at
// once, is where they wait for each other. A thread reuses its own slabs
// first (no lock, and the memory it touched last); what its cache cannot
// hold, and all of it when the thread ends, goes to a pool of the process,
// so that a host running each conversion on a thread of its own reuses them
// too; the rest goes back to the heap. Both are small, whatever the number
// of processors: a large document's tree (about 35 bytes per byte of
// Markdown) is given back when its parse ends instead of staying beside what
// the conversion builds next.
constexpr std::size_t SLAB_CACHE_BYTES = std::size_t{8} << 20;
constexpr std::size_t SLAB_POOL_BYTES = std::size_t{64} << 20;
constexpr std::size_t CACHED_SLABS = SLAB_CACHE_BYTES / Arena::SLAB_SIZE;

class SlabPool {
 public:
  SlabPool() : capacity_(SLAB_POOL_BYTES / Arena::SLAB_SIZE) {
    slabs_.reserve(capacity_);  // giving back never allocates
  }
  SlabPool(const SlabPool&) = delete;
  SlabPool& operator=(const SlabPool&) = delete;

  void* take() {
    const std::lock_guard lock(mutex_);
    if (slabs_.empty()) return nullptr;
    void* slab = slabs_.back();
    slabs_.pop_back();
    return slab;
  }
  // Takes the slabs over: those it keeps, and those it frees.
  void give(std::span<void* const> slabs) {
    std::size_t kept = 0;
    {
      const std::lock_guard lock(mutex_);
      kept = std::min(slabs.size(), capacity_ - slabs_.size());
      slabs_.insert(slabs_.end(), slabs.begin(), slabs.begin() + static_cast<std::ptrdiff_t>(kept));
    }
    for (void* slab : slabs.subspan(kept)) std::free(slab);
  }
  void release() {
    const std::lock_guard lock(mutex_);
    for (void* slab : slabs_) std::free(slab);
    slabs_.clear();  // keeps its capacity: giving back still never allocates
  }
  std::size_t size() {
    const std::lock_guard lock(mutex_);
    return slabs_.size();
  }

 private:
  const std::size_t capacity_;  // in slabs
  std::mutex mutex_;
  std::vector<void*> slabs_;
};

// Never destroyed: a thread the host has not joined may still be parsing
// while the process exits.
SlabPool& slab_pool() {
  static SlabPool& pool = *new SlabPool();
  return pool;
}

class SlabCache {
 public:
  SlabCache() { slabs_.reserve(CACHED_SLABS); }
  SlabCache(const SlabCache&) = delete;
  SlabCache& operator=(const SlabCache&) = delete;
  ~SlabCache() { slab_pool().give(slabs_); }

  void* take() {
    if (slabs_.empty()) return slab_pool().take();
    void* slab = slabs_.back();
    slabs_.pop_back();
    return slab;
  }
  // Takes the slabs over.
  void give(std::vector<void*>& slabs) {
    const std::size_t kept = std::min(slabs.size(), CACHED_SLABS - slabs_.size());
    slabs_.insert(slabs_.end(), slabs.begin(), slabs.begin() + static_cast<std::ptrdiff_t>(kept));
    slab_pool().give(std::span<void* const>(slabs).subspan(kept));
    slabs.clear();
  }
  void release() {
    for (void* slab : slabs_) std::free(slab);
    slabs_.clear();
  }
  std::size_t size() const { return slabs_.size(); }

 private:
  std::vector<void*> slabs_;
};

thread_local SlabCache slab_cache;

}  // namespace

Arena::~Arena() {
  unhold(slabs_.size() * SLAB_SIZE);
  slab_cache.give(slabs_);
  for (Link* link = large_.next; link != &large_;) {
    Link* next = link->next;
    unhold(reinterpret_cast<Header*>(link + 1)->size());
    std::free(link);
    link = next;
  }
}

void release_spare_slabs() {
  slab_cache.release();
  slab_pool().release();
}

std::size_t spare_slab_bytes() {
  return (slab_cache.size() + slab_pool().size()) * Arena::SLAB_SIZE;
}

// A fresh slab, from this thread's cache, the process's pool or the heap.
void Arena::take_slab() {
  void* slab = slab_cache.take();
  if (slab == nullptr) slab = std::malloc(SLAB_SIZE);
  if (slab == nullptr) out_of_memory();
  slabs_.push_back(slab);
  hold(SLAB_SIZE);
  cursor_ = static_cast<std::byte*>(slab);
  limit_ = cursor_ + SLAB_SIZE;
}

void* Arena::allocate_large(std::size_t size) {
  if (size > LARGEST_BLOCK) out_of_memory();
  auto* link = static_cast<Link*>(std::malloc(sizeof(Link) + sizeof(Header) + size));
  if (link == nullptr) out_of_memory();
  hold(size);
  link->previous = &large_;
  link->next = large_.next;
  large_.next->previous = link;
  large_.next = link;
  auto* header = reinterpret_cast<Header*>(link + 1);
  *header = Header::of(BlockKind::Large, size);
  return header + 1;
}

namespace {

void release_chunk(const cmark_chunk& chunk) {
  if (chunk.alloc) release(chunk.data);
}

}  // namespace

// Anything else of the nodes' stays allocated until the document goes, with
// the rest of its memory.
long long release_subtree(cmark_node* root) {
  long long released = 0;
  root->next = nullptr;
  for (cmark_node* node = root; node != nullptr;) {
    if (node->last_child != nullptr) {  // the children go next
      node->last_child->next = node->next;
      node->next = node->first_child;
    }
    if (node->content.asize > 0) release(node->content.ptr);
    // What an extension keeps beside a node (a table's alignments, a row's
    // kind) goes with it, as the library's own freeing lets it go.
    if (node->as.opaque != nullptr && node->extension != nullptr &&
        node->extension->opaque_free_func != nullptr) {
      node->extension->opaque_free_func(node->extension, &arena_mem, node);
    }
    switch (node->type) {
      case CMARK_NODE_CODE_BLOCK:
        release_chunk(node->as.code.info);
        release_chunk(node->as.code.literal);
        break;
      case CMARK_NODE_TEXT:
      case CMARK_NODE_HTML_INLINE:
      case CMARK_NODE_CODE:
      case CMARK_NODE_HTML_BLOCK:
      case CMARK_NODE_FOOTNOTE_REFERENCE:
      case CMARK_NODE_FOOTNOTE_DEFINITION:  // its label
        release_chunk(node->as.literal);
        break;
      case CMARK_NODE_LINK:
      case CMARK_NODE_IMAGE:
        release_chunk(node->as.link.url);
        release_chunk(node->as.link.title);
        break;
      default:
        break;
    }
    cmark_node* next = node->next;
    release(node);
    ++released;
    node = next;
  }
  return released;
}

Arena* make_current(Arena* arena) {
  return std::exchange(current_arena, arena);
}

bool heap_blocks_alive() {
  return live_heap_blocks.load(std::memory_order_relaxed) != 0;
}

std::size_t held_bytes_peak() {
  return held_peak.load(std::memory_order_relaxed);
}

void reset_held_peak() {
  held_peak.store(held_bytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

namespace {

// The map's own way of freeing a reference, for those not packed; every map
// of references has the same.
std::atomic<cmark_map_free_f> unpacked_reference_free{nullptr};

// A packed reference holds its label, URL and title in its own block, the
// label first.
bool is_packed(const cmark_reference* reference) {
  return reference->entry.label == reinterpret_cast<const unsigned char*>(reference + 1);
}

void free_reference(cmark_map* map, cmark_map_entry* entry) {
  auto* reference = reinterpret_cast<cmark_reference*>(entry);
  if (is_packed(reference)) {
    map->mem->free(reference);
  } else {
    unpacked_reference_free.load(std::memory_order_relaxed)(map, entry);
  }
}

// Appends `text` and a NUL at `at`, which moves past them; the chunk of it
// owns nothing.
cmark_chunk put_packed(unsigned char*& at, const cmark_chunk& text) {
  if (text.len > 0) std::memcpy(at, text.data, static_cast<std::size_t>(text.len));
  const cmark_chunk chunk{at, text.len, 0};
  at += text.len;
  *at++ = '\0';
  return chunk;
}

cmark_reference* packed_copy(cmark_map* map, const cmark_reference& reference) {
  const std::size_t label = std::strlen(reinterpret_cast<const char*>(reference.entry.label)) + 1;
  const std::size_t size = sizeof(cmark_reference) + label +
                           static_cast<std::size_t>(reference.url.len) +
                           static_cast<std::size_t>(reference.title.len) + 2;
  auto* packed = static_cast<cmark_reference*>(map->mem->calloc(1, size));
  packed->entry = reference.entry;
  auto* at = reinterpret_cast<unsigned char*>(packed + 1);
  std::memcpy(at, reference.entry.label, label);
  packed->entry.label = at;
  at += label;
  packed->url = put_packed(at, reference.url);
  packed->title = put_packed(at, reference.title);
  return packed;
}

}  // namespace

void pack_new_references(cmark_map* map) {
  if (map == nullptr || map->refs == nullptr) return;
  if (map->free != free_reference) {
    unpacked_reference_free.store(map->free, std::memory_order_relaxed);
    map->free = free_reference;
  }
  // The newest come first: those not yet packed stand before the first that is.
  cmark_map_entry** link = &map->refs;
  while (*link != nullptr && !is_packed(reinterpret_cast<cmark_reference*>(*link))) {
    cmark_reference* packed = packed_copy(map, *reinterpret_cast<cmark_reference*>(*link));
    free_reference(map, *link);
    *link = &packed->entry;
    link = &packed->entry.next;
  }
}

void move_references(cmark_map* from, cmark_map* to) {
  if (from->refs == nullptr) return;
  // Both lists run newest first, and an age is a reference's place among
  // the map's: those of `from` go in front, aged after every one of `to`.
  cmark_map_entry* oldest = from->refs;
  for (cmark_map_entry* entry = from->refs; entry != nullptr; entry = entry->next) {
    entry->age += to->size;
    oldest = entry;
  }
  oldest->next = to->refs;
  to->refs = std::exchange(from->refs, nullptr);
  to->size += std::exchange(from->size, 0);
  // A lookup's sorted view would miss them; the next lookup sorts anew.
  if (to->sorted != nullptr) to->mem->free(std::exchange(to->sorted, nullptr));
  if (from->sorted != nullptr) from->mem->free(std::exchange(from->sorted, nullptr));
}

void clear_references(cmark_map* map) {
  if (map == nullptr || map->refs == nullptr) return;
  if (map->sorted != nullptr) map->mem->free(std::exchange(map->sorted, nullptr));
  for (cmark_map_entry* entry = map->refs; entry != nullptr;) {
    cmark_map_entry* next = entry->next;
    map->free(map, entry);
    entry = next;
  }
  map->refs = nullptr;
  map->size = 0;
}

void drop_repeated_references(cmark_map* map) {
  // By label, the oldest of each first (no two references are of one age);
  // the others are marked by an age no kept reference has. One vector sorted
  // in place: the map may hold hundreds of thousands of distinct labels.
  std::vector<cmark_map_entry*> by_label;
  by_label.reserve(map->size);
  for (cmark_map_entry* entry = map->refs; entry != nullptr; entry = entry->next) {
    by_label.push_back(entry);
  }
  const auto label_of = [](const cmark_map_entry* entry) {
    return std::string_view(reinterpret_cast<const char*>(entry->label));
  };
  std::sort(by_label.begin(), by_label.end(), [&](const auto* a, const auto* b) {
    const int order = label_of(a).compare(label_of(b));
    return order != 0 ? order < 0 : a->age < b->age;
  });
  constexpr unsigned int REPEATED = UINT_MAX;
  unsigned int kept = by_label.empty() ? 0 : 1;
  for (std::size_t i = 1; i < by_label.size(); ++i) {
    if (label_of(by_label[i]) == label_of(by_label[i - 1])) {
      by_label[i]->age = REPEATED;
    } else {
      ++kept;
    }
  }
  if (kept == map->size) return;
  std::vector<cmark_map_entry*>().swap(by_label);
  // The sorted view a lookup made holds every entry; the next lookup sorts anew.
  if (map->sorted != nullptr) map->mem->free(std::exchange(map->sorted, nullptr));
  // Relinked newest first, as the map keeps them, and aged anew from 0 for
  // the oldest.
  cmark_map_entry** link = &map->refs;
  unsigned int age = kept;
  for (cmark_map_entry* entry = map->refs; entry != nullptr;) {
    cmark_map_entry* next = entry->next;
    if (entry->age == REPEATED) {
      map->free(map, entry);
    } else {
      entry->age = --age;
      *link = entry;
      link = &entry->next;
    }
    entry = next;
  }
  *link = nullptr;
  map->size = kept;
}

}  // namespace mirvel::parser::cmark_internals
