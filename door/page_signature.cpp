/*
 * Picks the signing name by falling through the sources in order and stopping at the first alias
 * that is not empty.
 */
#include "door/page_signature.h"

#include <optional>

#include "bbsdata/user_file.h"

namespace door {

std::string PageSignature(std::string_view userName, std::string_view dropFileAlias,
                          std::string_view mainDir) {
  std::optional<std::string> recordAlias;
  // An empty name would match the first record.
  if (!userName.empty()) recordAlias = bbsdata::LookupAlias(mainDir, userName);
  if (recordAlias && !recordAlias->empty()) return *recordAlias;
  if (!dropFileAlias.empty()) return std::string(dropFileAlias);
  // A found record's empty alias comes back empty; userName serves only without a record.
  return recordAlias.value_or(std::string(userName));
}

}  // namespace door
