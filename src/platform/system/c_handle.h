#pragma once
// A C library's object owned the C++ way: freed with that library's own function.
#include <memory>
#include <type_traits>

namespace platform {

template <auto Free>
struct FreeWith {
  template <class T>
  void operator()(T* object) const {
    Free(object);
  }
};

// T is the object's type (not the library's pointer typedef); Free its free function.
template <class T, auto Free>
using CHandle = std::unique_ptr<T, FreeWith<Free>>;

}  // namespace platform
