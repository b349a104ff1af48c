// Runs the card formatter's command line on an image file instead of a card:
// the image stands in for the whole card and its first partition.
#include "sd_formatter.h"
#include "sd_image_card.h"

#include <unistd.h>

#include <cstdio>

namespace {

// The device argument is the first one that is not an option.
const char* deviceArgument(int argc, char** argv)
{
    for (int index = 1; index < argc; ++index)
        if (argv[index][0] != '-')
            return argv[index];
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* image = deviceArgument(argc, argv);
    sd::CImageCard card(image ? image : "");
    return sd::cardprep_main(argc, argv, card);
}
