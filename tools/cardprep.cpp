/*
 * Runs the formatter's command line on a real block device and returns its status as the exit
 * code.
 */
#include "sd_card_io.h"
#include "sd_formatter.h"

int main(int argc, char** argv)
{
    sd::CBlockDevice card;
    return sd::cardprep_main(argc, argv, card);
}
