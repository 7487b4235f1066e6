/*
 * Holds the standard keyword texts and copies them into the session's empty slots. Texts set
 * beforehand are kept, which lets a door rename its keywords, and a second call finds nothing more
 * to fill.
 */
#include "doorenv/config_keywords.h"

namespace doorenv {

// Position is the only link to ConfigKeyword, so a text out of order would answer for another
// setting. Too few texts would still compile and leave empty ones at the end.
const std::array<std::string_view, kConfigKeywordCount> kBuiltInConfigKeywords = {
    "Node",
    "BBSDir",
    "DoorDir",
    "LogFileName",
    "DisableLogging",
    "SundayPagingHours",
    "MondayPagingHours",
    "TuesdayPagingHours",
    "WednesdayPagingHours",
    "ThursdayPagingHours",
    "FridayPagingHours",
    "SaturdayPagingHours",
    "MaximumDoorTime",
    "SysopName",
    "SystemName",
    "SwappingDisable",
    "SwappingDir",
    "SwappingNoEMS",
    "LockedBPS",
    "SerialPort",
    "CustomFileName",
    "CustomFileLine",
    "InactivityTimeout",
    "PageDuration",
    "ChatUserColour",
    "ChatSysopColour",
    "FileListTitleColour",
    "FileListNameColour",
    "FileListSizeColour",
    "FileListDescriptionColour",
    "FileListOfflineColour",
    "Personality",
    "NoFossil",
    "PortAddress",
    "PortIRQ",
    "ReceiveBuffer",
    "TransmitBuffer",
    "PagePromptColour",
    "LocalMode",
    "PopupMenuTitleColour",
    "PopupMenuBorderColour",
    "PopupMenuTextColour",
    "PopupMenuKeyColour",
    "PopupMenuHighlightColour",
    "PopupMenuHighKeyColour",
    "NoFIFO",
    "FIFOTriggerSize",
};

void FillKeywordSlots(DoorContext& door) {
  for (std::size_t i = 0; i < kConfigKeywordCount; ++i) {
    // Tested slot by slot, so renaming one keyword leaves the others standard.
    if (door.ConfigKeywords[i].Empty()) door.ConfigKeywords[i] = kBuiltInConfigKeywords[i];
  }
}

}  // namespace doorenv
