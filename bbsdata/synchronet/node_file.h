#pragma once
// Reading and updating node records in Synchronet's ctrl/node.dab while the
// board runs, with the host's own locks: a node being updated holds an
// open-file-description write lock on its 15 bytes.

#include <optional>
#include <string>
#include <string_view>

#include "bbsdata/synchronet/node_record.h"
#include "platform/share_file.h"
#include "platform/stop_check.h"

namespace bbsdata {

std::string SbbsNodeFilePath(std::string_view ctrlDir);

// node.dab opened for reading the way the host opens it (no sharing mode).
std::optional<platform::File> OpenSbbsNodeFile(std::string_view ctrlDir);

enum class SbbsNodeRead {
  kRead,        // the record is in `record`
  kBeyondFile,  // the file ends before the node's record (the host reads it as waiting)
  kUnreadable,  // no whole, steady record could be read (a torn or damaged one)
};

struct SbbsNodeReading {
  SbbsNodeRead result = SbbsNodeRead::kUnreadable;
  SbbsNodeRecord record;
};

// Reads node n's record. A record the host is rewriting is waited for
// (a bounded while, under a shared lock on its bytes), and a record is only
// taken when two reads give the same valid bytes; a short, torn or invalid
// one is read again a bounded number of times. A lock held past the wait:
// read without it once, taken only when several reads some milliseconds
// apart agree and the record is valid, else unreadable. A stop asked for
// ends every wait: unreadable.
SbbsNodeReading ReadSbbsNodeRecord(const platform::File& nodeFile, int node,
                                   const platform::StopCheck& stop = {});

// Sets the node-message bit of node n as the host does after leaving a
// message: under the record's write lock, only while the node is in use
// (INUSE or QUIET) and the bit is not yet set, every other byte written back
// as it was read under the lock. True when the bit is set afterwards.
bool SetSbbsNodeMessageBit(std::string_view ctrlDir, int node);

// The node's text from ctrl/node.exb (128-byte records), for a record
// carrying the EXT bit; empty when there is none.
std::string ReadSbbsNodeExtText(std::string_view ctrlDir, int node);

}  // namespace bbsdata
