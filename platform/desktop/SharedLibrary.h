// Libraries loaded while the program runs, rather than with it: those it needs only on the way
// to something that is made beside the start, so that they are not mapped and linked before the
// program's first line runs.
#pragma once

#include <mutex>
#include <string>

namespace vz {

// Loads the library `soname` once (later calls return what the first did) and fills `table`
// with its functions: fill(library, &failure) looks each up with LibraryFunction. False, with
// the reason in *error, when the library or one of its functions is missing; the table is
// filled only when every one was found. The library stays loaded for good.
template <typename Table, typename Fill>
bool LoadLibraryOnce(std::once_flag& once, std::string& failure, const char* soname, Table& table,
                     Fill fill, std::string* error);

// Opens `soname`; nullptr, with the reason in *failure.
void* OpenLibrary(const char* soname, std::string* failure);
// The function `name` of `library` as a pointer of type F; nullptr, with the reason in *failure
// unless one is there already.
void* LibraryAddress(void* library, const char* soname, const char* name, std::string* failure);
template <typename F>
void LibraryFunction(void* library, const char* soname, const char* name, F* function,
                     std::string* failure) {
  *function = reinterpret_cast<F>(LibraryAddress(library, soname, name, failure));
}

template <typename Table, typename Fill>
bool LoadLibraryOnce(std::once_flag& once, std::string& failure, const char* soname, Table& table,
                     Fill fill, std::string* error) {
  std::call_once(once, [&] {
    void* library = OpenLibrary(soname, &failure);
    if (library == nullptr) return;
    Table loaded;
    fill(library, loaded, &failure);
    if (failure.empty()) table = loaded;
  });
  if (!failure.empty() && error != nullptr) *error = failure;
  return failure.empty();
}

}  // namespace vz
