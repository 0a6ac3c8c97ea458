#pragma once
// What the privileged removal helper and the program say to each other over the helper's
// standard input and output. The helper announces itself once, then answers every request (an
// absolute path ended by a NUL byte, any bytes otherwise) with one line: success, or failure
// with a reason. Standard C++ only: the helper includes it too.

namespace platform::adminremove {

inline constexpr const char* kHelperName = "adminrm";
inline constexpr const char* kReady = "ready";
inline constexpr const char* kOk = "ok";
inline constexpr const char* kFailPrefix = "fail ";
// A request of exactly these bytes announces that the next two requests are a location and an
// item below it: the item is reached from the location without following links. One answer.
inline constexpr const char* kBelowRequest = "\x01" "below";
// Longest request the helper reads; longer ones are refused whole.
inline constexpr unsigned long kMaxRequest = 1ul << 20;

} // namespace platform::adminremove
