/*
 * Formats or checks a card from a command line. cardprep_main parses the options and runs one
 * CFormatter, whose format opens the device, settles the layout through CDiskParam, builds the
 * file system structures from it and then writes or checks them. The check flag travels through
 * every stage, and a negative result stops the run at once.
 */
#include "sd_formatter.h"

#include "sd_messages.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace sd {

namespace {

constexpr const char* kVersion = "1.2";
constexpr const char* kMaker = "Tessaro";
constexpr const char* kUsageLines[] = {
    "Usage: cardprep [-h] [-v] [-c] [-V] /dev/name",
    " -h: show this message",
    " -v: show version",
    " -c: validation check only",
    " -V: verbose mode",
};
constexpr int kExitFailure = 1;
constexpr int kStatusByte = 0xFF;

const char* programName(const char* invocation)
{
    const char* slash = std::strrchr(invocation, '/');
    return slash ? slash + 1 : invocation;
}

// Flushes the messages before the status is handed back, so they do not depend on how the caller
// ends.
int finish(int status)
{
    std::fflush(stdout);
    return status;
}

}  // namespace

CFormatter::CFormatter(CCardIo& io)
    : param_(std::make_unique<CDiskParam>(io)),
      pbr_(std::make_unique<CPBR>()),
      fat_(std::make_unique<CFAT>()),
      rde_(std::make_unique<CRDE>()),
      fsinfo_(std::make_unique<CFSInfo>())
{
}

CFormatter::~CFormatter() = default;

int CFormatter::format(const char* device, int check)
{
    CDiskParam* param = param_.get();
    int result = param->setDevice(device, check);
    if (result < 0)
        return result;
    if ((result = param->readParams(check)) < 0)
        return result;
    // Known only after readParams, which settles the FAT type. FAT12 and FAT16 have no FSInfo
    // sector, so its steps are skipped for them.
    const bool isFat32 = param->getFatType() == FAT32;
    if ((result = pbr_->makePBR(param)) < 0)
        return result;
    if (isFat32 && (result = fsinfo_->makeFSInfo(param)) < 0)
        return result;
    if ((result = fat_->makeFAT(param)) < 0)
        return result;
    if ((result = rde_->makeRDE(param)) < 0)
        return result;
    // Each structure is built before the first of them goes out, so a failure while building
    // leaves them all unwritten. The partition table has been dealt with in readParams by then.
    if (isFat32 && (result = fsinfo_->do_write(param, check)) < 0)
        return result;
    if ((result = fat_->do_write(param, check)) < 0)
        return result;
    if ((result = rde_->do_write(param, check)) < 0)
        return result;
    // The boot record goes last, after the rest has been synced, so an earlier failure leaves the
    // new one unwritten.
    if (!check)
        param->io().syncAll();
    return pbr_->do_write(param, check);
}

void print_version(const char* invocation)
{
    std::printf("%s - version %s (%s)\n", programName(invocation), kVersion, kMaker);
}

void print_usage(const char* invocation)
{
    print_version(invocation);
    for (const char* line : kUsageLines)
        std::printf("%s\n", line);
}

int cardprep_main(int argc, char** argv, CCardIo& io)
{
    // Global state that outlives a call, so it is reset for callers that run this twice.
    verbose = 0;
    int check = 0;
    optind = 0;  // a full restart of getopt, for callers that run this twice
    for (int option; (option = getopt(argc, argv, "chvV")) != -1;) {
        switch (option) {
        case 'h':
            print_usage(argv[0]);
            return finish(0);
        case 'v':
            print_version(argv[0]);
            return finish(0);
        case 'c':
            check = 1;
            break;
        case 'V':
            verbose = 1;
            break;
        default:
            std::printf("Unknown Option: %c\n", option);
            break;
        }
    }
    if (optind >= argc) {
        std::printf("Invalid Usage. Try -h option.\n");
        return finish(kExitFailure);
    }
    // The formatter is a temporary, so the device is closed before the result is reported. Only
    // the first argument that is not an option is used.
    const int result = CFormatter(io).format(argv[optind], check);
    if (check && result == kMbrMismatch) {
        sayVerbose("Invalid Format.\n");
        // An exit status holds eight bits; a code of -2, for instance, would become 254.
        return finish(result & kStatusByte);
    }
    if (result < 0) {
        std::printf("Error occured.\n");
        return finish(kExitFailure);
    }
    if (check)
        sayVerbose("Valid Format.\n");
    return finish(0);
}

}  // namespace sd
