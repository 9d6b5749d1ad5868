// Reading a file the user (or a tester) controls: regular files only, opened without blocking (a FIFO or
// a device in its place is refused, not waited on), and never more than a stated number of bytes (a file
// that grows without end, or a link to /dev/zero, cannot exhaust memory). Any thread.
#pragma once

#include <cstddef>
#include <string>

namespace eng {

struct UserFileRead {
    enum class Status { Read, Missing, Refused };
    Status status = Status::Missing;
    std::string bytes;  // Read: the whole file
    std::string why;    // Refused: what the path names instead, or the system's error
};

enum class FinalLink {
    Follow,  // a link at the path is read through (a tester's file, named on the command line)
    Refuse,  // a link at the path is refused (a store's own file, which it replaces rather than follows)
};

UserFileRead readUserFile(const std::string& path, size_t maxBytes, FinalLink link);

}  // namespace eng
