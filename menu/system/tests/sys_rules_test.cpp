// What the system page shows of each report: the format-dependent lists and
// ranges, the enable rules, ancillary data, alarms and gen lock; and what it
// shows before the first report.
#include "SystemFixture.h"

namespace {

using namespace sys_test;

// The position in the list is the number a report carries: format 5 is "720/50p" and format 6 is
// "480/59.94i". Reordering the entries changes what the cases below expect.
const std::vector<std::string> kEightFormats = {"1080/59.94i", "1080/50i", "1080/24psf", "1080/23.98psf",
                                                "720/59.94p",  "720/50p",  "480/59.94i", "576/50i"};
// The first six entries keep their positions, so a format from 0 to 5 has the same text in both
// lists. Formats 6 and 7, the two SD ones, fall off the end.
const std::vector<std::string> kSixFormats(kEightFormats.begin(), kEightFormats.begin() + 6);

// ---- the Format menu ----

struct FormatCase {
    const char* name;
    int format;
    // Only the value 1 shortens the list to the HD formats; the case with 2 expects all eight.
    int mode3D;
    const std::vector<std::string>* items;
    std::string shown;
    bool pictureOptions;  // Hi Resolution and 16:9 Squeeze enabled
};
// GoogleTest finds PrintTo by the parameter's type, so it has to stay in the namespace of the
// struct. Without it a failing case is printed as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

// The shown text and the enable rule are separate. With format 6 and mode3D 1 the list has no
// seventh item, so the first one, "1080/59.94i", is shown, yet the picture options stay enabled
// because the reported format is still 6. Format 9 also falls back to the first item but leaves
// them disabled.
const FormatCase kFormatCases[] = {
    {"Hd", 0, 0, &kEightFormats, "1080/59.94i", false},
    {"Sd480", 6, 0, &kEightFormats, "480/59.94i", true},
    {"Sd576", 7, 0, &kEightFormats, "576/50i", true},
    {"ThreeDOffersHdOnly", 5, 1, &kSixFormats, "720/50p", false},
    {"ThreeDWithAnSdFormatShowsTheFirst", 6, 1, &kSixFormats, "1080/59.94i", true},
    {"OtherThreeDValuesOfferAll", 6, 2, &kEightFormats, "480/59.94i", true},
    {"UnknownFormatShowsTheFirst", 9, 0, &kEightFormats, "1080/59.94i", false},
};

class FormatRule : public SystemApp, public testing::WithParamInterface<FormatCase> {};

TEST_P(FormatRule, ItemsSelectionAndPictureOptions) {
    const FormatCase& c = GetParam();
    QvtkPage& page = systemPage();
    const QvifSystem r = reportWith([&](QvifSystem& s) {
        s.format = uint8_t(c.format), s.mode3D = uint8_t(c.mode3D), s.hiResolution = 1;
    });
    // Filling the lists from a report must not look like an operator's change. If it did, the page
    // would send the report's own values back to the engine as requests.
    const auto sent = sentBy([&] { harness.deliverOnly(r); });
    EXPECT_TRUE(sent.empty()) << "the update sent " << sent.size() << " requests";
    EXPECT_EQ(itemsOf(menuOf(page, kFormat), 0), *c.items);
    EXPECT_EQ(shown(page, kFormat, 0), c.shown);
    // Hi Resolution was reported as 1 and must read "On" even in the cases where the item is
    // disabled, so disabling does not hide the value.
    EXPECT_EQ(shown(page, kFormat, 1), "On");
    EXPECT_TRUE(probe::enabled(menuOf(page, kFormat), 0));
    EXPECT_EQ(probe::enabled(menuOf(page, kFormat), 1), c.pictureOptions);
    EXPECT_EQ(probe::enabled(menuOf(page, kFormat), 2), c.pictureOptions);
}

INSTANTIATE_TEST_SUITE_P(Table, FormatRule, testing::ValuesIn(kFormatCases), CaseName());

// ---- the H-Phase range ----

struct RangeCase {
    const char* name;
    std::vector<int> formats;  // reported in this order
    int min;
    int max;
};
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

// Each range is as wide as an even count split around zero, with one step less on the positive
// side: format 0 has 2200 values, -1100 to 1099, and format 6 has 858, -429 to 428. An unknown
// format leaves the last known range alone, so 7, 12, 9 ends with the range of format 7.
const RangeCase kRangeCases[] = {
    {"Format0", {0}, -1100, 1099},      {"Format1", {1}, -1320, 1319},   {"Format2", {2}, -1375, 1374},
    {"Format3", {3}, -1375, 1374},      {"Format4", {4}, -825, 824},     {"Format5", {5}, -990, 989},
    {"Format6", {6}, -429, 428},        {"Format7", {7}, -432, 431},     {"FollowsTheNextFormat", {6, 4}, -825, 824},
    {"UnknownFormatKeepsTheRange", {6, 9}, -429, 428},
    {"UnknownAfterUnknownKeepsIt", {7, 12, 9}, -432, 431},
};

class HPhaseRange : public SystemApp, public testing::WithParamInterface<RangeCase> {};

TEST_P(HPhaseRange, ByTheReportedFormat) {
    const RangeCase& c = GetParam();
    QvtkPage& page = systemPage();
    // Each format goes out in a report of its own, so the range has to follow from the sequence
    // and not just from the last report.
    for (int format : c.formats) report(reportWith([&](QvifSystem& s) { s.format = uint8_t(format); }));
    const auto* field = dynamic_cast<const QvtkNumberField*>(menuOf(page, kOutputPhase).get(1));
    // The cast gives null if position 1 is not a number field, and the assertion then ends the
    // test before the pointer is used.
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->minimum(), c.min);
    EXPECT_EQ(field->maximum(), c.max);
    EXPECT_EQ(field->decimals(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, HPhaseRange, testing::ValuesIn(kRangeCases), CaseName());

// ---- every number field of the page ----

// The phases go to the engine as they are turned; the clock fields keep what
// the operator dials until "Set" (format 0 reported: H-Phase -1100..1099).
const NumberFieldRange kNumberFields[] = {
    {"HPhase", kOutputPhase, 1, -1100, 1099, 0, "1099", "QvifSystem.hPhase"},
    {"VPhase", kOutputPhase, 2, -100, 100, 0, "100", "QvifSystem.vPhase"},
    {"Year", kDate, 0, 2011, 2035, 0, "2035", nullptr},
    {"Month", kDate, 1, 1, 12, 0, "12", nullptr},
    {"Day", kDate, 2, 1, 31, 0, "31", nullptr},
    {"Hour", kTime, 0, 0, 23, 0, "23", nullptr},
    {"Minute", kTime, 1, 0, 59, 0, "59", nullptr},
    {"Second", kTime, 2, 0, 59, 0, "59", nullptr},
};

class NumberField : public SystemApp, public testing::WithParamInterface<NumberFieldRange> {};

TEST_P(NumberField, RangeAndStepsAtBothEnds) {
    QvtkPage& page = systemPage();
    expectNumberRange(page, menuOf(page, GetParam().menu), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, NumberField, testing::ValuesIn(kNumberFields), CaseName());

TEST_F(SystemApp, OutputPhaseShowsTheReport) {
    QvtkPage& page = systemPage();
    // The values are negative, near the upper end and not the defaults, so a field that ignored
    // the report or lost the sign would show.
    report(reportWith([](QvifSystem& s) { s.phaseSystem = 1, s.hPhase = -400, s.vPhase = 99; }));
    EXPECT_EQ(shown(page, kOutputPhase, 0), "1H");
    EXPECT_EQ(probe::value(menuOf(page, kOutputPhase), 1), -400);
    EXPECT_EQ(probe::value(menuOf(page, kOutputPhase), 2), 99);
}

// ---- the Reference menu ----

struct ReferenceCase {
    const char* name;
    int format;
    int sync;
    int bbSetup;
    std::vector<std::string> syncItems;
    std::string syncShown;
    std::vector<std::string> setupItems;
    std::string setupShown;
    // Follows the reported sync alone: true exactly in the rows with sync 3, even where the list
    // has no "Internal" item to show.
    bool setupEnabled;
};
void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::string> kAllSyncs = {"BB", "BB Advanced", "Tri-level sync", "Internal"};
const std::vector<std::string> kBothSetups = {"0IRE", "7.5IRE"};
const std::vector<std::string> k0IreOnly = {"0IRE"};

// Syncs are matched by value and not by position. The SD list is "BB", "Internal": sync 3 shows
// "Internal" from the second place, while sync 1 is not listed and shows "BB". Both setups are
// offered for formats 0, 3, 4 and 6; the other rows have "0IRE" alone and show it even when
// bbSetup is 1.
const ReferenceCase kReferenceCases[] = {
    {"HdAllSyncs", 0, 1, 1, kAllSyncs, "BB Advanced", kBothSetups, "7.5IRE", false},
    {"HdInternalOffersSetup", 4, 3, 0, kAllSyncs, "Internal", kBothSetups, "0IRE", true},
    {"Format1Has0IreOnly", 1, 3, 1, kAllSyncs, "Internal", k0IreOnly, "0IRE", true},
    {"Format2TriLevelOnly", 2, 2, 1, {"Tri-level sync"}, "Tri-level sync", k0IreOnly, "0IRE", false},
    {"Format2InternalNotListed", 2, 3, 0, {"Tri-level sync"}, "Tri-level sync", k0IreOnly, "0IRE", true},
    {"Format3", 3, 0, 1, kAllSyncs, "BB", kBothSetups, "7.5IRE", false},
    {"Format5", 5, 2, 0, kAllSyncs, "Tri-level sync", k0IreOnly, "0IRE", false},
    {"Sd480", 6, 3, 1, {"BB", "Internal"}, "Internal", kBothSetups, "7.5IRE", true},
    {"Sd576AdvancedNotListed", 7, 1, 0, {"BB", "Internal"}, "BB", k0IreOnly, "0IRE", false},
    {"UnknownFormat", 9, 3, 1, kAllSyncs, "Internal", k0IreOnly, "0IRE", true},
};

class ReferenceRule : public SystemApp, public testing::WithParamInterface<ReferenceCase> {};

TEST_P(ReferenceRule, ListsByFormatAndSetupBySync) {
    const ReferenceCase& c = GetParam();
    QvtkPage& page = systemPage();
    report(reportWith([&](QvifSystem& s) {
        s.format = uint8_t(c.format), s.sync = uint8_t(c.sync), s.bbSetup = uint8_t(c.bbSetup);
    }));
    const QvtkSubmenu& m = menuOf(page, kReference);
    EXPECT_EQ(itemsOf(m, 0), c.syncItems);
    EXPECT_EQ(probe::text(m, 0), c.syncShown);
    EXPECT_EQ(itemsOf(m, 1), c.setupItems);
    EXPECT_EQ(probe::text(m, 1), c.setupShown);
    // The sync list can be used in each case, even for format 2, where it holds a single item.
    EXPECT_TRUE(probe::enabled(m, 0));
    EXPECT_EQ(probe::enabled(m, 1), c.setupEnabled);
}

INSTANTIATE_TEST_SUITE_P(Table, ReferenceRule, testing::ValuesIn(kReferenceCases), CaseName());

TEST_F(SystemApp, GenLockShowsTheReportedLock) {
    QvtkPage& page = systemPage();
    // The value 5 checks that the lock does not have to be exactly 1 to read "Locked".
    report(reportWith([](QvifSystem& s) { s.genlock = 5; }));
    EXPECT_EQ(shown(page, kReference, 2), "Locked");
    // A second report on the same page checks that the text also goes back, not only forward.
    report(reportWith([](QvifSystem& s) { s.genlock = 0; }));
    EXPECT_EQ(shown(page, kReference, 2), "UnLock");
}

// ---- ancillary data and alarms ----

struct AncillaryCase {
    const char* name;
    // The first three bytes are plain on/off values. The fourth selects a text: 0 is "Off", 1 is
    // "PGM", 2 is "PVW", and an unlisted value such as 7 is expected to show "PGM" and not "Off".
    uint8_t bytes[4];
    std::vector<std::string> shown;
};
void PrintTo(const AncillaryCase& c, std::ostream* os) { *os << c.name; }

const AncillaryCase kAncillaryCases[] = {
    {"AllOffMvOff", {0, 0, 0, 0}, {"Off", "Off", "Off", "Off"}},
    {"AuxMvPgm", {1, 0, 0, 1}, {"On", "Off", "Off", "PGM"}},
    {"PgmPvwMvPvw", {0, 1, 1, 2}, {"Off", "On", "On", "PVW"}},
    {"UnknownMvShowsTheFirstItem", {0, 0, 1, 7}, {"Off", "Off", "On", "PGM"}},
};

class AncillaryRule : public SystemApp, public testing::WithParamInterface<AncillaryCase> {};

TEST_P(AncillaryRule, ShowsTheReportedBytes) {
    const AncillaryCase& c = GetParam();
    QvtkPage& page = systemPage();
    report(reportWith([&](QvifSystem& s) { std::copy(std::begin(c.bytes), std::end(c.bytes), s.ancillary); }));
    // The position is added to the message, since the four checks would otherwise fail with the
    // same line number.
    for (int pos = 0; pos < 4; ++pos) EXPECT_EQ(shown(page, kAncillary, pos), c.shown[size_t(pos)]) << pos;
}

INSTANTIATE_TEST_SUITE_P(Table, AncillaryRule, testing::ValuesIn(kAncillaryCases), CaseName());

TEST_F(SystemApp, EachAlarmShowsItsOwnByte) {
    QvtkPage& page = systemPage();
    // Only the middle byte is set, so an item that read its neighbour's byte would be caught. The
    // value 3 shows that an alarm need not be exactly 1.
    report(reportWith([](QvifSystem& s) { s.alarm[0] = 0, s.alarm[1] = 3, s.alarm[2] = 0; }));
    EXPECT_EQ(shown(page, kAlarm, 0), "No Alarm");
    EXPECT_EQ(shown(page, kAlarm, 1), "Alarm");
    EXPECT_EQ(shown(page, kAlarm, 2), "No Alarm");
    // The pattern is now reversed. alarm[1] is not set here, and the "No Alarm" expected for it
    // shows that the 3 of the report before does not linger.
    report(reportWith([](QvifSystem& s) { s.alarm[0] = 1, s.alarm[2] = 255; }));
    EXPECT_EQ(shown(page, kAlarm, 0), "Alarm");
    EXPECT_EQ(shown(page, kAlarm, 1), "No Alarm");
    EXPECT_EQ(shown(page, kAlarm, 2), "Alarm");
}

// ---- before the first report ----

// Started as menuapp starts, with the engine's connect reports held back.
class SystemBeforeAnyReport : public BeforeAnyReport {
protected:
    void SetUp() override {
        // Installed before the base set-up, so that an address read while the app starts already
        // comes from the test's query.
        hwaddr::setQuery(boardInterface);
        BeforeAnyReport::SetUp();
    }
    // The query is set through a free function and would outlast this fixture, so it is taken back
    // for the tests that run later in the same process.
    void TearDown() override { hwaddr::setQuery(nullptr); }

    // A menu without a registered page turns into page id 0xff here, so the optional is never read
    // while empty.
    QvtkPage& openSystemPage() { return openLocal(pageIdOf(harness, kSystemMenuId).value_or(0xff)); }
};

TEST_F(SystemBeforeAnyReport, ThePageShowsTheFactorySettings) {
    QvtkPage& page = openSystemPage();
    const std::vector<std::string> captions = {
        "Format",  "Output\n  Phase", "Reference", "Ancillary", "Alarm", "Initial",      "Network1",
        "Network2", "Network3",       "Network4",  "Date",      "Time",  "Main\nVersion", "Option\n  Version"};
    // The loops below index the submenus by position, so a wrong count has to end the test first.
    ASSERT_EQ(page.submenus().size(), captions.size());
    for (size_t i = 0; i < captions.size(); ++i) EXPECT_EQ(page.submenus()[i]->name(), captions[i]);

    // Outer entries follow the order of the captions, inner ones the item positions of each menu.
    // A row may be shorter than its menu; only the positions it lists are compared.
    const std::vector<std::vector<std::string>> want = {
        {"1080/59.94i", "Off", "Off"},
        {"0H", "0", "0"},
        {"BB", "7.5IRE", "UnLock"},
        {"Off", "Off", "Off", "Off"},
        {"No Alarm", "No Alarm", "No Alarm"},
        {"Mode A", ""},
        {"192.168.0.8"},
        {"255.255.255.0"},
        {"192.168.0.1"},
        {"00-1B-7F-80-AB-FF"},
        {"2011", "1", "1", ""},
        {"0", "0", "0", ""},
        {"0.00.00", "Soft", "Main1", "0.00.00"},
        {"SLOT A", "None", "0.00.00"},
    };
    for (size_t i = 0; i < want.size(); ++i)
        for (size_t pos = 0; pos < want[i].size(); ++pos)
            EXPECT_EQ(probe::text(*page.submenus()[i], int(pos)), want[i][pos]) << captions[i] << " " << pos;
    EXPECT_EQ(itemsOf(*page.submenus()[kFormat], 0), kEightFormats);
    EXPECT_EQ(itemsOf(*page.submenus()[kReference], 0), kAllSyncs);
    const auto* hPhase = dynamic_cast<const QvtkNumberField*>(page.submenus()[kOutputPhase]->get(1));
    ASSERT_NE(hPhase, nullptr);
    // Before a report the range is the one format 1 has, -1320 to 1319, although the Format item
    // already shows "1080/59.94i", whose own range is -1100 to 1099. The first report with a known
    // format replaces it.
    EXPECT_EQ(hPhase->minimum(), -1320);
    EXPECT_EQ(hPhase->maximum(), 1319);
    EXPECT_EQ(itemsOf(*page.submenus()[kMainVersion], 2).size(), 18u);
}

TEST_F(SystemBeforeAnyReport, AFormatChangeStartsFromTheFirstFormat) {
    QvtkPage& page = openSystemPage();
    // Drops the requests recorded until now, so the count below covers the format change alone.
    harness.clearRequests();
    QvtkSubmenu& format = *page.submenus()[kFormat];
    format.get(0)->setValue(1);
    // The test plays the operator: it sets the value and then announces the change of position 0
    // itself.
    format.valueChanged(0);
    // The requests are read from the harness right after this, so what the connection still holds
    // has to be sent first.
    QvifConnection::instance().flush();
    const auto sent = harness.requests();
    // One operator step gives two requests, the change and then a correction; the assertion also
    // guards the access to sent[1].
    ASSERT_EQ(sent.size(), 2u);
    const QvifSystem correction = sent[1].as<QvifSystem>();
    // The whole mask is compared, so the correction must name these three fields and no others.
    EXPECT_EQ(correction.mask, bit(5) | bit(6) | bit(8));
}

}  // namespace
