#pragma once
// Mystic's pipe codes: "|" and two characters. Where Mystic shows a text it
// acts on them: colours (|00 to |23) everywhere, and in a node message's
// text every display code it has (|CL clears the screen, |PA waits for a
// key, |DF shows a file, ...).

#include <string>
#include <string_view>

namespace bbsdata {

// The text without its colour codes, as the host's strStripPipe() leaves it
// (a "|" in the last two places starts no code).
std::string MysticStripPipes(std::string_view text);

// A node message's text that Mystic shows as typed: each "|" written as
// "|PI", the host's own code for a literal bar.
std::string MysticLiteralText(std::string_view text);

// A name for a node message's FromWho or ToWho, which Mystic shows with its
// colour and cursor codes acted on and has no code to escape: its colour
// codes removed, any other "|" and every control byte dropped.
std::string MysticPlainName(std::string_view name);

}  // namespace bbsdata
