#pragma once
// A page the door leaves for the Lookabout module inside ENiGMA½, which
// delivers it through ENiGMA½'s own node message queue: one file a page in
// the pages directory, lines as in the status file (bridge_status.h):
//
//   LOOKABOUT-PAGE 1
//   to <TAB> node
//   from <TAB> node
//   sender <TAB> the sender's name
//   message <TAB> the text as typed
//   end
//
// Texts are plain: the module shows ENiGMA½'s pipe codes in them as
// written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bbsdata {

inline constexpr std::string_view kEnigmaPagesDir = "pages";

struct EnigmaPage {
  int to = 0;
  int from = 0;
  std::string sender;
  std::string message;
};

std::string EnigmaPagesPath(std::string_view dir);

// The file's text; a control byte in a text (which would end its line or
// field) becomes a space.
std::string FormatEnigmaPage(const EnigmaPage& page);

// Leaves the page in the pages directory, whole under a name of its own
// ("<seconds>-<from>-<k>.page", in the order pages were sent); nothing when
// it could not be written, else the file's name.
std::optional<std::string> SendEnigmaPage(std::string_view dir, const EnigmaPage& page,
                                          std::int64_t now);

}  // namespace bbsdata
