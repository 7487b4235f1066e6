#pragma once
// The door session record: one for the whole process, owned by the door
// environment. The program writes ConfigFileName and ConfigReader before the
// session starts and reads ANSI, SystemName, BBSDir, UserName and Node after.

#include <array>
#include <csignal>
#include <cstdint>
#include <string>

#include "platform/fixed_text.h"
#include "platform/key_decoder.h"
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
  kNoInfoFile = 100,
};

constexpr int kSavedLineSlots = 25;
constexpr std::size_t kConfigKeywordCount = 47;
constexpr std::size_t kSavedLineLength = 80;

struct DoorContext {
  // Set by the program before the first door-environment operation.
  std::string ConfigFileName;
  void (*ConfigReader)() = nullptr;

  // Keyword texts the configuration reader compares with; empty slots get
  // their built-in text when the session starts.
  std::array<FixedText<32>, kConfigKeywordCount> ConfigKeywords{};

  // Settings of the configuration file.
  std::int16_t ConfiguredNode = -1;
  FixedText<59> BBSDir;
  std::uint8_t LocalMode = 0;
  FixedText<39> ConfiguredSysopName;
  bool ConfiguredSysopNameGiven = false;
  FixedText<39> ConfiguredSystemName;
  bool ConfiguredSystemNameGiven = false;
  std::int16_t InactivityTimeout = 200;  // seconds
  std::uint8_t LastError = 0;

  // The caller and the session.
  std::int16_t Node = 0;
  FixedText<39> SystemName;
  FixedText<39> SysopName;
  FixedText<35> UserName;
  FixedText<35> Alias;
  FixedText<25> City;
  std::uint16_t Security = 0;
  std::int16_t TimeLeft = 0;  // minutes
  std::uint16_t ScreenLength = 23;
  std::uint8_t ANSI = 0;
  std::uint8_t AVATAR = 0;
  std::uint8_t RIP = 0;
  std::uint8_t PagePausing = 1;
  std::uint8_t UserAttributes = 6;
  std::uint8_t PageDuration = 15;
  std::uint8_t SysopNext = 0;
  std::uint8_t WantChat = 0;
  std::int8_t ComPort = -1;
  std::uint32_t ModemBPS = 0;

  // Where the session's information came from.
  std::uint8_t InfoFileKind = kDorinfo;
  FixedText<119> InfoFilePath;
  FixedText<119> InfoFileDir;
  std::array<FixedText<kSavedLineLength>, kSavedLineSlots> SavedLines{};
  double SessionStart = 0;  // monotonic seconds

  // Session marks of the start-up protocol.
  bool SessionStarted = false;
  bool ConfigReadInProgress = false;
  bool ConfigReentry = false;

  // The caller's connection.
  int InputFd = 0;
  int OutputFd = 1;
  platform::RawMode TerminalMode;
  platform::KeyDecoder Keys;
  std::string PendingInput;  // bytes read but not yet decoded
  std::uint8_t CurrentColour = 0x07;
  double LastKeyTime = 0;  // monotonic seconds
  volatile std::sig_atomic_t HangupSignalled = 0;
  volatile std::sig_atomic_t TerminateSignalled = 0;
  bool Exiting = false;
};

// The process's one session record.
DoorContext& Door();

}  // namespace doorenv
