// DORINFOn.DEF: twelve lines, all required.

#include "doorenv/info_formats.h"
#include "doorenv/info_layout.h"
#include "doorenv/info_text.h"

namespace doorenv {
namespace {

// A last name follows the first after one space, when there is one.
template <std::size_t N>
void AppendWord(FixedText<N>& to, std::string_view word) {
  if (word.empty()) return;
  to.Append(" ");
  to.Append(word);
}

// The character at a position of a line as a C string holds it: NUL beyond
// its end.
char CharAt(std::string_view line, std::size_t i) {
  return i < line.size() ? line[i] : '\0';
}

const InfoLine kDorinfoLayout[] = {
    {kInfoLineBound, [](DoorContext& d, std::string_view l) { d.SystemName = InfoText(l, 39); }},
    {kInfoLineBound, [](DoorContext& d, std::string_view l) { d.SysopName = InfoName(l, 19); }},
    {kInfoLineBound,
     [](DoorContext& d, std::string_view l) { AppendWord(d.SysopName, InfoName(l, 19)); }},
    {kInfoLineBound,
     [](DoorContext& d, std::string_view l) { d.ComPort = PortDigit(CharAt(l, 3)); }},
    {kInfoLineBound,
     [](DoorContext& d, std::string_view l) {
       d.SavedLines[0] = l;
       d.ModemBPS = d.ComPort == -1 ? 0 : static_cast<std::uint32_t>(InfoNumber(l));
     }},
    {kSavedLineLength, [](DoorContext& d, std::string_view l) { d.SavedLines[1] = l; }},
    {kInfoLineBound, [](DoorContext& d, std::string_view l) { d.UserName = InfoName(l, 17); }},
    {kInfoLineBound,
     [](DoorContext& d, std::string_view l) { AppendWord(d.UserName, InfoName(l, 17)); }},
    {kInfoLineBound, [](DoorContext& d, std::string_view l) { d.City = InfoName(l, 25); }},
    {kInfoLineBound,
     [](DoorContext& d, std::string_view l) { d.ANSI = CharAt(l, 0) == '0' ? 0 : 1; }},
    {kInfoLineBound,
     [](DoorContext& d, std::string_view l) {
       d.Security = static_cast<std::uint16_t>(InfoNumber(l));
     }},
    {kInfoLineBound,
     [](DoorContext& d, std::string_view l) {
       d.TimeLeft = static_cast<std::int16_t>(InfoNumber(l));
     }},
};

}  // namespace

bool ReadDorinfo(platform::File& file, DoorContext& door) {
  door.InfoFileKind = kDorinfo;
  return InfoFileReader(file).ReadAll(kDorinfoLayout, door);
}

}  // namespace doorenv
