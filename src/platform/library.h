#pragma once
#include <string>

namespace platform {

// Run-time loading of an outside shared library by its Windows name ("pxtone.dll").
class Library {
 public:
  virtual ~Library() = default;
  // nullptr when the library is not found.
  virtual void* Open(const std::string& windowsName) = 0;
  virtual void* Symbol(void* module, const std::string& name) = 0;
  virtual void Close(void* module) = 0;
};

}  // namespace platform
