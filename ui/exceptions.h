// Failures are exceptions: a failing step raises, its handler stops there and
// the application's central handler shows the error box.
#pragma once

#include <stdexcept>
#include <string>

namespace rediv::ui {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

class EConvertError : public Exception {
  using Exception::Exception;
};

class EInvalidOperation : public Exception {
  using Exception::Exception;
};

class EOutOfResources : public Exception {
  using Exception::Exception;
};

}  // namespace rediv::ui
