#pragma once

#include <memory>
#include <utility>

namespace velmora {

// An owning pointer with value semantics: copying a Box copies the value it
// holds, comparing two Boxes compares their values. A Box always holds a value.
// It lets a recursive type hold itself inside containers that need a complete
// element type. Moving steals the allocation; a moved-from Box may only be
// assigned to or destroyed.
template <typename T>
class Box {
 public:
  Box() : value_(std::make_unique<T>()) {}
  Box(T value) : value_(std::make_unique<T>(std::move(value))) {}
  // Builds the value from its fields, so that a braced list of them
  // initialises a Box as it would the value.
  template <typename... Fields>
  requires(sizeof...(Fields) > 1) Box(Fields&&... fields)
      : value_(std::make_unique<T>(T{std::forward<Fields>(fields)...})) {}
  Box(const Box& other) : value_(std::make_unique<T>(*other.value_)) {}
  Box(Box&& other) noexcept = default;
  Box& operator=(const Box& other) {
    if (this != &other) value_ = std::make_unique<T>(*other.value_);
    return *this;
  }
  Box& operator=(Box&& other) noexcept = default;
  ~Box() = default;

  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return value_.get(); }
  const T* operator->() const { return value_.get(); }

  friend bool operator==(const Box& a, const Box& b) { return *a.value_ == *b.value_; }

 private:
  std::unique_ptr<T> value_;
};

}  // namespace velmora
