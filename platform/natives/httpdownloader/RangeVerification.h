// platform/natives/httpdownloader/RangeVerification.h
//
// Whether a range's bytes are the ones its CRC32 and MD5 name: from a whole file (a destination left by an
// earlier run), from the hashes its spans took as their bytes arrived, and the hashing of bytes a run finds
// already held.
// Threads: called by the transfer for a range no connection holds.
#pragma once
#include <string>

#include "platform/natives/httpdownloader/RangeState.h"

namespace VorexHttpDl {

// Reads the file at `path` whole: `matches` when it has the range's size and checksums. False (matches false)
// when it cannot be opened or read.
bool VerifyFile(const RangeState& range, const std::string& path, bool& matches);
// Starts the range's hashes anew (its spans' CRC32s, and its MD5 when it has one to match) and hashes the bytes
// its spans already hold from `head`. False with errno set when the held bytes cannot be read.
bool HashHeldBytes(RangeState& range, const std::string& head);
// Every byte is held and the hashes taken as they arrived match the range's checksums. Ends the MD5.
bool HashesMatch(RangeState& range);

} // namespace VorexHttpDl
