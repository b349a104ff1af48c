// Every menu position of the system page: the request it sends, byte for
// byte (the format list's corrections are in sys_format_change_test.cpp).
#include "SystemFixture.h"

namespace {

using namespace sys_test;

// What the page shows when each case starts: SD format 6 (Hi Resolution and
// 16:9 Squeeze offered), internal sync (BB Setup offered), MV on PGM.
QvifSystem shownSystem() {
    return reportWith([](QvifSystem& r) {
        // Format 6 also limits H-Phase to 428, which one row runs into: 10 + 900 would be 910.
        r.format = 6;
        r.sync = 3;
        // Both phases start away from 0, so a turn must add to the reported value: 10 + 5 gives
        // 15, and -20 - 3 gives -23.
        r.hPhase = 10;
        r.vPhase = -20;
        // MV starts at 1, so one step gives 2 and two steps wrap round to 0, as the MV rows
        // expect.
        r.ancillary[QvifSystem::kAncillaryMv] = 1;
    });
}

// Builds the expected bytes from a fresh record, not from the reported one. A request that carried
// a reported value along, such as the vPhase of -20 beside a changed hPhase, would differ and fail
// its row.
template <class Fill>
std::vector<uint8_t> request(Fill fill) {
    QvifSystem r;
    fill(r);
    return bytesOf(r);
}
// The bytes of a record with nothing filled in. Rows expect it where an action changes no field
// yet, for example at a position the Format menu lacks, or when the year is turned but the date is
// not yet set.
std::vector<uint8_t> resend() { return bytesOf(QvifSystem{}); }

const uint16_t S = QvifSystem::wireKind;

// Each row gives the menu and position, the action with its amount, the expected bytes and the
// record kind. A null builder stands for no request at all, which is not the same as an empty
// record: turning the sync sends nothing until it is confirmed. 0x0a is bits 1 and 3 and 0x0c is
// bits 2 and 3, so both picture options set bit 3 besides their own.
const RequestCase kCases[] = {
    {"HiResolutionOn", kFormat, 1, Action::Turn, 1,
     [] { return request([](QvifSystem& r) { r.mask = 0x0a, r.hiResolution = 1; }); }, S},
    {"SqueezeOn", kFormat, 2, Action::Press, 0,
     [] { return request([](QvifSystem& r) { r.mask = 0x0c, r.squeeze = 1; }); }, S},
    {"FormatLacksPosition3", kFormat, 3, Action::Call, 0, resend, S},
    {"PhaseSystem1H", kOutputPhase, 0, Action::Turn, 1,
     [] { return request([](QvifSystem& r) { r.mask = bit(4), r.phaseSystem = 1; }); }, S},
    {"HPhase", kOutputPhase, 1, Action::Turn, 5,
     [] { return request([](QvifSystem& r) { r.mask = bit(5), r.hPhase = 15; }); }, S},
    {"HPhaseStopsAtTheFormatsLimit", kOutputPhase, 1, Action::Turn, 900,
     [] { return request([](QvifSystem& r) { r.mask = bit(5), r.hPhase = 428; }); }, S},
    {"VPhase", kOutputPhase, 2, Action::Turn, -3,
     [] { return request([](QvifSystem& r) { r.mask = bit(6), r.vPhase = -23; }); }, S},
    {"OutputPhaseLacksPosition3", kOutputPhase, 3, Action::Call, 0, resend, S},
    {"SyncBbThroughTheValueTable", kReference, 0, Action::SetAndCall, 0,
     [] { return request([](QvifSystem& r) { r.mask = bit(7), r.sync = 0; }); }, S},
    {"SyncWaitsForConfirmation", kReference, 0, Action::Turn, -1, nullptr, S},
    {"BbSetup0Ire", kReference, 1, Action::Turn, -1,
     [] { return request([](QvifSystem& r) { r.mask = bit(8), r.bbSetup = 0; }); }, S},
    {"GenLockPosition", kReference, 2, Action::Call, 0, resend, S},
    {"AuxOn", kAncillary, 0, Action::Turn, 1,
     [] { return request([](QvifSystem& r) { r.mask = bit(10), r.ancillary[0] = 1; }); }, S},
    {"PgmOn", kAncillary, 1, Action::Press, 0,
     [] { return request([](QvifSystem& r) { r.mask = bit(11), r.ancillary[1] = 1; }); }, S},
    {"PvwOn", kAncillary, 2, Action::Turn, 1,
     [] { return request([](QvifSystem& r) { r.mask = bit(12), r.ancillary[2] = 1; }); }, S},
    {"MvPvw", kAncillary, 3, Action::Turn, 1,
     [] { return request([](QvifSystem& r) { r.mask = bit(13), r.ancillary[3] = 2; }); }, S},
    {"MvOff", kAncillary, 3, Action::Turn, 2,
     [] { return request([](QvifSystem& r) { r.mask = bit(13), r.ancillary[3] = 0; }); }, S},
    {"AlarmSendsNothing", kAlarm, 0, Action::Call, 0, nullptr, S},
    {"AlarmLacksPosition3", kAlarm, 3, Action::Call, 0, nullptr, S},
    {"InitialModeAsksAndResends", kInitial, 0, Action::SetAndCall, 1, resend, S},
    {"FaderInitialAsksAndResends", kInitial, 1, Action::Press, 0, resend, S},
    {"InitialLacksPosition2", kInitial, 2, Action::Call, 0, resend, S},
    {"NetworkLacksPosition2", kNetwork1, 2, Action::Call, 0, resend, S},
    {"MacAddressSendsNothing", kNetwork4, 0, Action::Call, 0, nullptr, S},
    {"YearAsksAgain", kDate, 0, Action::Turn, 1, resend, S},
    {"DateSet", kDate, 3, Action::Press, 0,
     [] { return request([](QvifSystem& r) { r.mask = bit(23), r.date[0] = 2024, r.date[1] = 2, r.date[2] = 29; }); }, S},
    {"MinuteAsksAgain", kTime, 1, Action::Turn, 5, resend, S},
    {"TimeSet", kTime, 3, Action::Press, 0,
     [] { return request([](QvifSystem& r) { r.mask = bit(24), r.time[0] = 12, r.time[1] = 34, r.time[2] = 56; }); }, S},
    {"SystemVersionPosition", kMainVersion, 0, Action::Call, 0, resend, S},
    {"ModuleTypeAsksAgain", kMainVersion, 1, Action::Turn, 1, resend, S},
    {"VersionSelectAsksAgain", kMainVersion, 2, Action::Turn, 3, resend, S},
    {"VersionPosition", kMainVersion, 3, Action::Call, 0, resend, S},
    {"SlotAsksAgain", kOptionVersion, 0, Action::Turn, 1, resend, S},
    {"BoardPosition", kOptionVersion, 1, Action::Call, 0, resend, S},
    {"OptionLacksPosition3", kOptionVersion, 3, Action::Call, 0, resend, S},
};

class SystemRequests : public SystemApp, public testing::WithParamInterface<RequestCase> {};

TEST_P(SystemRequests, OneFieldPerChange) {
    const RequestCase& c = GetParam();
    // The clock fields take the engine's clock from the report that answers
    // the page's opening.
    engineSets("QvifSystem.date", "2024 2 29");
    // The TimeSet row expects these numbers back as time[0] = 12, time[1] = 34 and time[2] = 56.
    engineSets("QvifSystem.time", "12 34 56");
    QvtkPage& page = systemPage();
    // The page is already open, so this report replaces what it showed and each row starts from
    // the same values.
    report(shownSystem());
    // Recording covers the action alone, so requests sent by opening the page do not count towards
    // the row.
    expectSent(sentBy([&] { act(page, c); }), c);
}

INSTANTIATE_TEST_SUITE_P(EveryPosition, SystemRequests, testing::ValuesIn(kCases), CaseName());

}  // namespace
