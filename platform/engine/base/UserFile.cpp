// Bounded, non-blocking reads of regular files.
#include "engine/base/UserFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace eng {
namespace {

// Reads a whole regular file into memory within a byte limit, reporting a status and a reason
// instead of blocking or overrunning. readUserFile opens the path first and then inspects the
// descriptor, so the type and size checked belong to the very file that is read. Once the open
// succeeds, every way out closes the descriptor.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

UserFileRead refused(std::string why) {
    UserFileRead r;
    r.status = UserFileRead::Status::Refused;
    r.why = std::move(why);
    return r;
}

std::string tooLarge(size_t maxBytes) {
    return "larger than " + std::to_string(maxBytes) + " bytes";
}

}  // namespace

UserFileRead readUserFile(const std::string& path, size_t maxBytes, FinalLink link) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (link == FinalLink::Refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        // The default result has status Missing; a missing parent directory also ends up here.
        if (errno == ENOENT) return {};
        struct stat st;
        // ELOOP can also come from too many links among the parent directories, so lstat confirms
        // that the final name itself is a link.
        if (errno == ELOOP && link == FinalLink::Refuse && ::lstat(path.c_str(), &st) == 0 &&
            S_ISLNK(st.st_mode))
            return refused("a symbolic link");
        return refused(std::strerror(errno));
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // Saved first because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        return refused(std::strerror(error));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refused(kindOf(st.st_mode));
    }
    // The sign is tested before the cast, which would turn a negative size into a huge one; a file
    // of exactly maxBytes is accepted.
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        return refused(tooLarge(maxBytes));
    }
    UserFileRead r;
    r.status = UserFileRead::Status::Read;
    r.bytes.reserve(static_cast<size_t>(st.st_size));
    // Reads on to one byte past the bound, which tells a file that grew since its size was taken.
    char buffer[64 * 1024];
    while (r.bytes.size() <= maxBytes) {
        // With maxBytes 100 and 100 bytes read, this asks for one more: end of file accepts the
        // 100, while a 101st byte ends the loop and is refused below.
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, maxBytes + 1 - r.bytes.size()));
        // A signal interrupted the read before any data arrived, so it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return refused(std::strerror(error));
        }
        if (n == 0) break;
        r.bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (r.bytes.size() > maxBytes) return refused(tooLarge(maxBytes));
    return r;
}

}  // namespace eng
