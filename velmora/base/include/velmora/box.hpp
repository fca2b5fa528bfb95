#pragma once

#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>

namespace velmora {

// The element type of a list type, and a type no list holds for any other.
struct NotAList {};
template <typename T>
struct BoxElement {
  using type = NotAList;
};
template <typename T>
requires requires {
  typename T::value_type;
}
struct BoxElement<T> {
  using type = typename T::value_type;
};
template <typename T>
using box_element_t = typename BoxElement<T>::type;
template <typename T>
constexpr bool has_elements = !std::is_same_v<box_element_t<T>, NotAList>;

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
  // Builds a list from its elements, so that a braced list of them, nested
  // lists too, initialises a boxed list as it would the list.
  Box(std::initializer_list<box_element_t<T>> elements) requires(has_elements<T>)
      : value_(std::make_unique<T>(elements)) {}
  // Builds the value from a value of a type that is not a class and converts
  // to it (a format from a string literal). A value of a class type does not
  // convert, so that a variant's alternative holding a boxed variant does not
  // become convertible from that variant's other alternatives.
  template <typename From>
  requires(!std::is_class_v<std::remove_cvref_t<From>> && std::is_convertible_v<From, T>)
      Box(From&& from)
      : value_(std::make_unique<T>(std::forward<From>(from))) {}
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
