#include "platform/desktop/SharedLibrary.h"

#include <dlfcn.h>

namespace vz {

void* OpenLibrary(const char* soname, std::string* failure) {
  // Its symbols stay its own: they neither join nor lengthen the program's own lookups.
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    *failure = std::string("cannot load ") + soname + ": " +
               (reason != nullptr ? reason : "no reason given");
  }
  return library;
}

void* LibraryAddress(void* library, const char* soname, const char* name, std::string* failure) {
  void* address = dlsym(library, name);
  if (address == nullptr && failure->empty()) *failure = std::string(soname) + " has no " + name;
  return address;
}

}  // namespace vz
