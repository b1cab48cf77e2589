// kv_sav_reader: parses one system file and writes what it found in the compact form the I/O
// layer reads (spss_content.h), the kept cases as the parse delivers them. The layer has every
// file it opens for reading or appending parsed by it, so that a damaged file that trips
// ReadStat up (ReadStat has memory faults that such files reach) takes down a process of this
// program and not the window.
//
//   kv_sav_reader MAXCASES FILE     parses the file, the answer on standard output (MAXCASES -1:
//                                   the dictionary and the case count only)
//   kv_sav_reader --serve           a service on the socket of descriptor 3
//
// The service takes requests (the number of cases to keep, -1 for the dictionary only, the file's path and the descriptor
// its answer goes to); for each it forks a child that parses the file, and tells the process id
// of the child and then how it ended. It has no thread, so its children start sound, and each
// starts from the service's own state, which no parse has touched. It ends when the other end of
// its socket closes.
//
// A reader limits itself before it parses: about 1 GiB of address space, a minute of processor
// time, no core file. It is never built with AddressSanitizer, whose shadow memory of terabytes
// could not start under that limit (data/CMakeLists.txt: the sanitizer build gives it the
// others).
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>

#include "spss_content.h"
#include "spssio.h"

namespace {

constexpr rlim_t AddressSpaceBytes = rlim_t{1} << 30;
constexpr rlim_t CpuSeconds = 60;

void Limit(int resource, rlim_t soft, rlim_t hard)
{
    rlimit current{};
    if (::getrlimit(resource, &current) != 0) return;
    // Never above what the process was given.
    rlimit wanted{std::min(soft, current.rlim_max), std::min(hard, current.rlim_max)};
    ::setrlimit(resource, &wanted);
}

// The largest resident size of this process since it started, in kilobytes, as the kernel
// keeps it (0 when it cannot be read).
std::uint64_t PeakKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) != 0) continue;
        const std::size_t digits = line.find_first_of("0123456789");
        std::uint64_t kb = 0;
        if (digits != std::string::npos) std::from_chars(line.data() + digits, line.data() + line.size(), kb);
        return kb;
    }
    return 0;
}

// Parses the file into an answer on fd; the exit code of the reader.
int ParseOne(const char* path, std::int64_t maxCases, int fd)
{
    // SIGXCPU at the soft limit ends the process; the hard limit one second later kills it.
    Limit(RLIMIT_CPU, CpuSeconds, CpuSeconds + 1);
    Limit(RLIMIT_AS, AddressSpaceBytes, AddressSpaceBytes);
    // The kept cases go out while the parse goes on, so that none of them waits in memory.
    kv::sav::TAnswerStream answer(fd);
    kv::sav::TSavContent content;
    std::string reason;
    const std::int32_t result = kv::sav::ParseSavFile(path, maxCases, content, &answer, &reason);
    return answer.End(result, content, PeakKilobytes(), reason) ? 0 : 3;
}

void Tell(int control, char tag, std::int32_t value)
{
    char message[8] = {tag};
    std::memcpy(message + 4, &value, sizeof value);
    ::send(control, message, sizeof message, MSG_NOSIGNAL);
}

int Serve(int control)
{
    // The time zone read once here is every child's: the parse converts the file's creation
    // time, and each child would read the zone file anew.
    ::tzset();
    Tell(control, 'H', 0);
    for (;;) {
        char request[8 + 4096];
        kv::sav::TRequestMessage msg(request, sizeof request);
        const ssize_t n = ::recvmsg(control, &msg.Header(), MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;  // the window has gone
        const int fd = msg.AttachedDescriptor();
        std::int64_t maxCases = 0;
        const bool whole = n > 8 && (msg.Header().msg_flags & (MSG_TRUNC | MSG_CTRUNC)) == 0 && fd >= 0;
        if (whole) std::memcpy(&maxCases, request, sizeof maxCases);
        const pid_t child = whole ? ::fork() : -1;
        if (child == 0) {
            ::close(control);
            const std::string path(request + 8, static_cast<std::size_t>(n) - 8);
            const std::int64_t keep = maxCases < 0 ? kv::sav::DictionaryOnly
                                                   : std::min<std::int64_t>(maxCases, std::numeric_limits<std::int32_t>::max());
            ::_exit(ParseOne(path.c_str(), keep, fd));
        }
        if (fd >= 0) ::close(fd);
        if (child < 0) {
            Tell(control, 'F', 0);
            continue;
        }
        Tell(control, 'P', child);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        Tell(control, 'S', status);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Limit(RLIMIT_CORE, 0, 0);
    if (argc == 2 && std::string_view(argv[1]) == "--serve") return Serve(3);
    if (argc != 3) return 2;
    std::int64_t maxCases = 0;
    const std::string_view count(argv[1]);
    const auto parsed = std::from_chars(count.data(), count.data() + count.size(), maxCases);
    if (parsed.ec != std::errc() || parsed.ptr != count.data() + count.size() ||
        (maxCases < 0 && maxCases != kv::sav::DictionaryOnly))
        return 2;
    return ParseOne(argv[2], maxCases, STDOUT_FILENO);
}
