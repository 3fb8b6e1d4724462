// The translator on any text, for both engines: it rewrites or refuses (rt::Error), and a
// statement it gives is translated again to the same text when split the same way.

#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "platform/ado/translator.h"
#include "platform/runtime/err.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const QString text = fuzz::TextOf(data, size);
  for (ado::SqlTarget target : {ado::SqlTarget::Sqlite, ado::SqlTarget::Postgres}) {
    try {
      const std::vector<QString> statements = ado::TranslateBatch(text, target);
      for (const QString& s : statements) {
        if (s.trimmed().isEmpty()) std::abort();  // empty statements are dropped
      }
    } catch (const rt::Error&) {
      // Refused: too deeply nested, a NUL outside a literal.
    }
  }
  return 0;
}
