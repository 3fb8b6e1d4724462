#pragma once
// Table tests print a case as its description, so that each row has a readable test name.

#include <QString>
#include <cctype>
#include <ostream>
#include <string>

#include "support/testutil.h"  // QString prints as text in failure messages

namespace uitest {

inline std::string Slug(const char* what) {
  std::string s;
  for (const char* p = what; *p; ++p) s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return s;
}

}  // namespace uitest

// Describes a case struct that has a `what` member.
#define UITEST_PRINTS_AS_WHAT(Type)                      \
  inline void PrintTo(const Type& c, std::ostream* os) { \
    *os << uitest::Slug(c.what);                         \
  }
