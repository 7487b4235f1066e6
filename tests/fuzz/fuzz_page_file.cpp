// Page files. Input: one byte choosing how the directory and file names are
// written on disk (bit 0: lower case, which the door must still find), then
// the page file of node 1. ShowPendingPage must return the first line (its
// carriage returns dropped, cut at 99 characters, less its last character)
// exactly when the text holds anything but carriage returns, and leave
// exactly the text after the first line feed when that holds a page, or no
// file at all. A file that ends in a whole rest mark (a rewrite a killed
// reader left, whose side file is not there) is left alone.

#include <cstddef>
#include <cstdint>

#include "door/page_file.h"
#include "door/page_rewrite.h"
#include "fuzz_support.h"
#include "platform/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& dir = fuzz::ScratchDir();
  if (size < 1) return -1;
  fuzz::ClearScratch();
  const bool lower = data[0] & 1;
  const std::string mwork = dir + (lower ? "/mwork" : "/MWORK");
  const std::string path = mwork + (lower ? "/page.001" : "/PAGE.001");
  const std::string_view input = fuzz::Bytes(data + 1, size - 1);
  fuzz::MakeDir(mwork);
  fuzz::WriteFile(path, input);

  const auto mark = door::FindRestMark(platform::MemoryFile(input));
  if (mark && mark->kind == door::RestMark::Kind::kWhole) {
    fuzz::Check(!door::ShowPendingPage(dir, 1), "a page was taken from a file left half-done");
    fuzz::Check(fuzz::ReadFile(path) == input, "a file left half-done was changed");
    return 0;
  }
  const auto page = door::ShowPendingPage(dir, 1);

  const std::string_view text = input.substr(0, input.find('\x1a'));
  const bool holdsPage = text.find_first_not_of('\r') != std::string_view::npos;
  fuzz::Check(page.has_value() == holdsPage, "a page was returned from no page or lost");
  if (page) {
    const auto pieces = fuzz::FgetsPieces(text, 100, 1);
    fuzz::Check(!pieces.empty(), "no first line");
    fuzz::Check(*page == std::string_view(pieces[0]).substr(0, pieces[0].size() - 1),
                "the page is not the first line read");
  }

  const std::size_t lineEnd = text.find('\n');
  const std::string_view rest =
      lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1);
  const auto left = fuzz::ReadFile(path);
  // Blank lines are no pages: a rest of only line ends goes with the file.
  if (rest.find_first_not_of("\r\n") != std::string_view::npos) {
    fuzz::Check(left.has_value(), "later pages were removed");
    fuzz::Check(*left == rest, "what is left is not the text after the first page");
  } else {
    fuzz::Check(!left.has_value(), "a page file without pages was kept");
  }
  return 0;
}
