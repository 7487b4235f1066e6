#pragma once
// The door session record: one for the whole process, owned by the door
// environment. The program writes ConfigFileName and ConfigReader before the
// session starts and reads ANSI, SystemName, BBSDir, UserName and Node after.

#include <array>
#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/fixed_text.h"
#include "platform/key_decoder.h"
#include "platform/output_line.h"
#include "platform/terminal_io.h"

namespace doorenv {

using platform::FixedText;

// Which door information file the session came from.
enum InfoFileKinds : std::uint8_t {
  kDorinfo = 0,
  kChainTxt = 3,
  kSfdoorsDat = 4,
  kCallinfoBbs = 5,
  kDoorSysPartial = 6,
  kDoorSysShort = 7,
  kCustomFile = 9,
  kDoorSysFull = 10,
  kDoor32Sys = 12,
  kNoInfoFile = 100,
  // EXITINFO.BBS read after the text file, by its layout.
  kExitInfoBasic = 1,     // base block and short tail
  kExitInfoExtended = 2,  // the same and a second part
  kExitInfoList = 8,      // base block and list tail
  kExitInfoLarge = 11,    // the 2363-byte record
};

constexpr int kSavedLineSlots = 25;
constexpr std::size_t kConfigKeywordCount = 48;
constexpr std::size_t kLineKeywordCount = 25;
constexpr std::size_t kColourWordCount = 12;
constexpr std::size_t kSavedLineLength = 80;
constexpr std::size_t kExitInfoListSlots = 50;
constexpr std::size_t kExitInfoListEntrySize = 9;  // a string 8: length byte and 8 characters

// Seconds without a key that end the session, unless the configuration
// gives another number.
constexpr std::int16_t kDefaultInactivityTimeout = 200;
// The longest MaximumDoorTime that limits the session (a day); 0 or more
// than this is no limit.
constexpr std::uint16_t kMostDoorMinutes = 1440;

struct DoorContext {
  // Set by the program before the first door-environment operation.
  std::string ConfigFileName;
  void (*ConfigReader)() = nullptr;
  // The command line's options (lkp --node, --dropfile, --connect).
  std::int16_t CommandLineNode = -1;  // -1: not given; else wins over TASK
  std::string DropFileOption;         // the drop file to read instead of searching
  std::string ConnectTo;              // [host:]port of the caller's line; empty: none

  // Keyword texts the configuration reader compares with; empty slots get
  // their built-in text when the session starts.
  std::array<FixedText<32>, kConfigKeywordCount> ConfigKeywords{};
  std::array<FixedText<32>, kLineKeywordCount> LineKeywords{};
  std::array<FixedText<32>, kColourWordCount> ColourWords{};

  // Settings of the configuration file.
  std::int16_t ConfiguredNode = -1;
  FixedText<59> BBSDir;
  std::string StartDir;  // host directory to go back to at exit; empty: stay
  FixedText<79> LogFileName;
  std::uint8_t DisableLogging = 0;
  std::uint16_t PagingStart = 1440;  // minutes after midnight
  std::uint16_t PagingEnd = 1440;
  std::uint16_t MaximumDoorTime = 0;  // minutes; 0 or above kMostDoorMinutes: no limit
  FixedText<39> ConfiguredSysopName;
  bool ConfiguredSysopNameGiven = false;
  FixedText<39> ConfiguredSystemName;
  bool ConfiguredSystemNameGiven = false;
  std::uint8_t SwappingDisable = 0;
  FixedText<79> SwappingDir;
  std::uint8_t SwappingNoEMS = 0;
  std::uint32_t LockedBPS = 1;    // 1: the port speed follows the connection
  std::uint8_t SerialPort = 255;  // from 0; 255: as the information file says
  std::int16_t InactivityTimeout = kDefaultInactivityTimeout;  // seconds
  FixedText<32> Personality;
  std::uint8_t NoFossil = 0;
  std::uint16_t PortAddress = 0;
  std::uint8_t PortIRQ = 0;
  std::uint16_t ReceiveBuffer = 0;
  std::uint16_t TransmitBuffer = 0;
  std::uint8_t LocalMode = 0;
  std::uint8_t NoFIFO = 0;
  std::uint8_t FIFOTriggerSize = 0;
  std::uint8_t LastError = 0;
  std::uint8_t NoLiveScreen = 0;  // 1: the rows are drawn once, at start

  // Colours (PC attribute bytes); 0 takes the default at start-up.
  std::uint8_t ChatUserColour = 0;
  std::uint8_t ChatSysopColour = 0;
  std::uint8_t FileListTitleColour = 0;
  std::uint8_t FileListNameColour = 0;
  std::uint8_t FileListSizeColour = 0;
  std::uint8_t FileListDescriptionColour = 0;
  std::uint8_t FileListOfflineColour = 0;
  std::uint8_t PagePromptColour = 0;
  std::uint8_t PopupMenuTitleColour = 0;
  std::uint8_t PopupMenuBorderColour = 0;
  std::uint8_t PopupMenuTextColour = 0;
  std::uint8_t PopupMenuKeyColour = 0;
  std::uint8_t PopupMenuHighlightColour = 0;
  std::uint8_t PopupMenuHighKeyColour = 0;

  // The caller and the session.
  std::int16_t Node = 0;
  FixedText<39> SystemName;
  FixedText<39> SysopName;
  FixedText<35> UserName;
  FixedText<35> Alias;
  FixedText<25> City;
  FixedText<15> Password;  // never shown, printed or logged
  FixedText<15> DataPhone;
  FixedText<15> HomePhone;
  FixedText<8> LastCallDate;
  FixedText<5> LastCallTime;
  FixedText<5> LogonTime;
  FixedText<5> EventTime;
  FixedText<8> BirthDate;
  FixedText<8> ExpiryDate;
  FixedText<80> UserComment;
  FixedText<11> CallSign;
  FixedText<1> Sex;
  FixedText<77> ChatReason;
  std::uint16_t Security = 0;
  std::int16_t TimeLeft = 0;      // minutes
  std::int16_t TimeHeldBack = 0;  // minutes withheld by MaximumDoorTime
  std::int16_t StartTimeLeft = 0;
  bool ConnectionOpen = false;
  std::int16_t TimeLeftAtOpen = 0;  // TimeLeft when the connection opened; counts down from it
  std::uint16_t TimeUsedToday = 0;  // minutes; from EXITINFO.BBS, corrected at exit
  std::uint16_t ScreenLength = 23;
  std::uint8_t ScreenWidth = 0;
  std::uint16_t UserNumber = 0;
  std::uint16_t MessagesPosted = 0;
  std::uint16_t MessageArea = 0;
  std::uint16_t FileArea = 0;
  std::uint32_t NumberOfCalls = 0;
  std::uint32_t Uploads = 0;
  std::uint32_t Downloads = 0;
  std::uint32_t UploadKBytes = 0;
  std::uint32_t DownloadKBytes = 0;
  std::uint32_t TodayKBytes = 0;
  std::uint8_t ANSI = 0;
  std::uint8_t AVATAR = 0;
  std::uint8_t RIP = 0;
  std::uint8_t PagePausing = 1;
  std::uint8_t UserAttributes = 6;
  std::uint8_t UserAttributes2 = 0;  // EXITINFO.BBS; bit 1 (value 2) AVATAR
  std::uint8_t PageDuration = 15;
  std::uint8_t ErrorCorrecting = 0;
  std::uint8_t SysopNext = 0;
  std::uint8_t WantChat = 0;
  std::int16_t CoSysopFlag = 0;
  std::int16_t SysopFlag = 0;
  std::int8_t ComPort = -1;
  std::uint32_t ModemBPS = 0;
  // How a DOOR32.SYS host hands the caller over: 0 local, 1 serial, 2 telnet
  // (CommHandle then an inherited socket).
  std::uint8_t CommType = 0;
  std::int32_t CommHandle = -1;
  // Set by the program: whether the host runs the door on node n with the
  // caller's socket handed over (true) or on standard input and output
  // (false); nothing when it cannot tell. Asked for comm type 0, once the
  // drop file is read.
  std::function<std::optional<bool>(std::int16_t node)> HostHandsOverSocket;
  std::uint32_t StartModemBPS = 0;    // as it was when the connection opened
  std::int16_t StatusLineNumber = 0;  // EXITINFO.BBS (kind 11): status line shown first, from 0

  // Where the session's information came from.
  std::uint8_t InfoFileKind = kDorinfo;
  std::uint8_t DoorSysLine5Form = 0;  // 0 a number, 1 it held N, 2 it held Y
  FixedText<119> InfoFilePath;
  FixedText<119> InfoFileDir;
  std::array<FixedText<kSavedLineLength>, kSavedLineSlots> SavedLines{};
  double SessionStart = 0;  // monotonic seconds of SessionClock

  // EXITINFO.BBS, when one was read: its kind is in InfoFileKind, its image
  // (the bytes written back at exit, as read) is held until the exit.
  std::uint8_t ExitInfoRead = 0;
  std::vector<char> ExitInfoRecord;
  // A kind-8 record's list: its depth byte as read and its entries (each
  // string 8 kept as its nine record bytes, so they go back unchanged).
  std::uint8_t ExitInfoListDepth = 0;
  std::array<std::array<char, kExitInfoListEntrySize>, kExitInfoListSlots> ExitInfoList{};

  // Shown while the line is dropped where there is a local screen; this build
  // has none, so it is only kept.
  FixedText<79> TerminatingText{"Terminating Call"};

  // Session marks of the start-up protocol.
  bool SessionStarted = false;
  bool ConfigReadInProgress = false;
  bool ConfigReentry = false;

  // The clock the session measures its time with: the host's, unless a test
  // puts a fake in.
  const platform::Clock* SessionClock = &platform::SystemClock();

  // The caller's connection.
  int InputFd = 0;
  int OutputFd = 1;
  bool TelnetOutput = false;  // a telnet socket: 0xFF goes out doubled
  platform::RawMode TerminalMode;
  platform::OutputLine Output;  // opened with the connection
  // A caller from whom no byte of output has left for this long has stopped
  // reading: a lost carrier. Once stalled, nothing more is sent.
  double OutputStallSeconds = 60;
  bool OutputStalled = false;
  platform::KeyDecoder Keys;
  std::string PendingInput;  // bytes read but not yet decoded
  std::uint8_t CurrentColour = 0x07;
  double LastKeyTime = 0;  // monotonic seconds
  volatile std::sig_atomic_t HangupSignalled = 0;
  volatile std::sig_atomic_t TerminateSignalled = 0;
  bool Exiting = false;
  bool AtExitHookRegistered = false;
};

}  // namespace doorenv
