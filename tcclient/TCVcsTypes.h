// Errors of the client binding.
#pragma once

#include <stdexcept>

// A client library file is not where the installation folder says.
class EGpvCannotLocateClient : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A wrapper found its entry point missing after loading.
class EGpvFunctionNotExported : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
