// kv_sav_reader: parses one system file and writes what it found to its standard output in the
// compact form the I/O layer reads (spss_content.h), the kept cases as the parse delivers them.
// The layer starts it for every file it opens for reading or appending, so that a damaged file
// that trips ReadStat up (ReadStat has memory faults that such files reach) takes down this
// process and not the window.
//
//   kv_sav_reader MAXCASES FILE
//
// It limits itself before it parses: about 1 GiB of address space, a minute of processor time,
// no core file. It is never built with AddressSanitizer, whose shadow memory of terabytes could
// not start under that limit (data/CMakeLists.txt: the sanitizer build gives it the others).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    Limit(RLIMIT_CORE, 0, 0);
    // SIGXCPU at the soft limit ends the process; the hard limit one second later kills it.
    Limit(RLIMIT_CPU, CpuSeconds, CpuSeconds + 1);
    Limit(RLIMIT_AS, AddressSpaceBytes, AddressSpaceBytes);
    std::int64_t maxCases = 0;
    const std::string_view count(argv[1]);
    const auto parsed = std::from_chars(count.data(), count.data() + count.size(), maxCases);
    if (parsed.ec != std::errc() || parsed.ptr != count.data() + count.size() || maxCases < 0) return 2;

    // The kept cases go out while the parse goes on, so that none of them waits in memory.
    kv::sav::TAnswerStream answer(STDOUT_FILENO);
    kv::sav::TSavContent content;
    const std::int32_t result = kv::sav::ParseSavFile(argv[2], maxCases, content, &answer);
    return answer.End(result, content, PeakKilobytes()) ? 0 : 3;
}
