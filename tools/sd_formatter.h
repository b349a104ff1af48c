// The card formatter: the whole partition-and-format sequence and the
// command line around it.
#pragma once

#include "sd_card_io.h"
#include "sd_diskparam.h"
#include "sd_volume.h"

#include <memory>

namespace sd {

class CFormatter {
public:
    explicit CFormatter(CCardIo& io);
    ~CFormatter();
    CFormatter(const CFormatter&) = delete;
    CFormatter& operator=(const CFormatter&) = delete;

    // The result of the last step, or the first negative one.
    int format(const char* device, int check);

    CDiskParam& diskParam() { return *param_; }
    CPBR& pbr() { return *pbr_; }

private:
    std::unique_ptr<CDiskParam> param_;
    std::unique_ptr<CPBR> pbr_;
    std::unique_ptr<CFAT> fat_;
    std::unique_ptr<CRDE> rde_;
    std::unique_ptr<CFSInfo> fsinfo_;
};

void print_version(const char* invocation);
void print_usage(const char* invocation);

// The program: options, the formatter run on `io`, the closing message and
// the exit status.
int cardprep_main(int argc, char** argv, CCardIo& io);

}  // namespace sd
