// Libraries loaded while the program runs, rather than with it: those it needs only on the way
// to something that is made beside the start, so that they are not mapped and linked before the
// program's first line runs.
#pragma once

#include <mutex>
#include <string>

namespace vz {

// A library's function table, filled once by LoadLibraryOnce, with what its loading found.
template <typename Table>
struct TLoadedLibrary {
  std::once_flag Once;
  std::string Failure;  // empty while the table is whole
  Table Functions;
};

// Opens `soname`; nullptr, with the reason in *failure.
void* OpenLibrary(const char* soname, std::string* failure);
// The address of the function `name` in `library`; nullptr, with the reason in *failure unless
// one is there already.
void* LibraryAddress(void* library, const char* soname, const char* name, std::string* failure);
// LibraryAddress as a pointer of the function's type.
template <typename F>
void LibraryFunction(void* library, const char* soname, const char* name, F* function,
                     std::string* failure) {
  *function = reinterpret_cast<F>(LibraryAddress(library, soname, name, failure));
}

// Loads the library `soname` once, from any thread (later calls return what the first did), and
// fills the table: fill(library, table, &failure) looks each function up with LibraryFunction.
// The table, or nullptr with the reason in *error when given, when the library or one of its
// functions is missing; the table is filled only when every one was found. The library stays
// loaded for good.
template <typename Table, typename Fill>
const Table* LoadLibraryOnce(TLoadedLibrary<Table>& loaded, const char* soname, Fill fill,
                             std::string* error) {
  std::call_once(loaded.Once, [&] {
    void* library = OpenLibrary(soname, &loaded.Failure);
    if (library == nullptr) return;
    Table found;
    fill(library, found, &loaded.Failure);
    if (loaded.Failure.empty()) loaded.Functions = found;
  });
  if (!loaded.Failure.empty() && error != nullptr) *error = loaded.Failure;
  return loaded.Failure.empty() ? &loaded.Functions : nullptr;
}

}  // namespace vz
