// The video engine stand-in: keeps one instance of every record (one per
// channel for the channel records), merges requests into it, reports it back,
// answers command blocks, keeps the page registry and routes operator input
// to the open page. The same core serves qvengine's socket and the
// in-process test harness.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "PageRegistry.h"
#include "catalog/catalog.h"
#include "qvif_events.h"
#include "wire/wire.h"

namespace qvengine {

class ChromaKeyer;
class MemoryBank;
using qvif::wire::Message;

inline constexpr char kClientName[] = "ALL APP";
inline constexpr uint32_t kProtocolVersion = 2;
inline constexpr int kSoftKeyMenuId = 26;
// What the engine keeps for its client while it stays.
inline constexpr size_t kMaxFunctions = 4096;
inline constexpr size_t kMaxPageHistory = 256;


struct FunctionRegistration {
    uint8_t list = 0;
    uint8_t pageId = 0;
    std::string first;
    std::string second;
};

// A command block found in a record's field table: its mask word and the
// fields that carry the command and the result.
struct CommandBlockLayout {
    uint16_t mask = 0;
    uint16_t commandOffset = 0;
    uint16_t resultOffset = 0;
};

struct CommandHook {
    int16_t result = 0;
    int ticks = 0;  // timer ticks between the command and its answer
};

class Engine final {  // final: reset() rebuilds it in place
public:
    using Output = std::function<void(const Message&)>;

    Engine(Output toClient, std::ostream& log,
           std::span<const qvif::RecordInfo* const> catalog = qvif::recordCatalog());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    // Back to the engine as constructed, for a harness that runs many
    // sessions on one engine: the output, the log and the settings below
    // stay, and so does what the engine worked out from the catalog alone.
    void reset() noexcept;

    // --- the connection -------------------------------------------------------
    // Handles one message from the client. False when the connection must end
    // (a refused client).
    bool receive(const Message& message);
    void clientGone();
    bool clientConnected() const { return connected_; }
    // Tell the client at connect that the engine delivers its timer events.
    void setDrivesTimer(bool drives) { drivesTimer_ = drives; }
    void setTrace(bool on) { trace_ = on; }
    bool trace() const { return trace_; }

    // --- records ----------------------------------------------------------
    std::span<const qvif::RecordInfo* const> catalog() const { return catalog_; }
    // The stored instance, or an empty span for an unknown kind or channel.
    std::span<uint8_t> stored(uint16_t kind, int channel = 0);
    std::span<const uint8_t> stored(uint16_t kind, int channel = 0) const;
    // Sends the whole instance with these mask words (one per info.masks entry).
    void report(const qvif::RecordInfo& info, int channel, std::span<const uint32_t> masks);
    // Reports the instance with every data bit set (command results excepted).
    void reportAll(const qvif::RecordInfo& info, int channel);
    // Sets a field as the engine itself would and reports it with the field's
    // bit. `path` is Record[@channel].field[element]; a value per part of the
    // field, or one quoted text for a text field. Gives the empty string on
    // success, else why not.
    std::string setField(std::string_view path, std::span<const std::string> values);
    // Empty when the stored field holds these values, else what it holds.
    std::string compareField(std::string_view path, std::span<const std::string> values) const;
    // Describes the stored instance field by field.
    std::string dump(std::string_view record) const;

    // --- commands -------------------------------------------------------------
    static std::vector<CommandBlockLayout> commandBlocks(const qvif::RecordInfo& info);
    // The answer to later commands of this kind; the default is success after 0 ticks.
    void setCommandHook(uint16_t kind, CommandHook hook);
    CommandHook commandHook(uint16_t kind) const;
    // Answers a command of the instance now with this result. False if the
    // record has no command block.
    bool answerCommand(uint16_t kind, int channel, int16_t result);
    // One timer tick: counts down the pending command answers.
    void timerTick();

    // --- pages and operator input --------------------------------------------
    const std::vector<Page>& pages() const { return pages_.all(); }
    std::optional<Page> openPage() const;
    const std::vector<FunctionRegistration>& functions() const { return functions_; }
    // A registered page, or a ready plug-in's own menu (menu ids 30-39).
    bool openMenu(int menuId);
    bool openMenu(std::string_view name);
    // The plug-in menu shown, if any: the plug-in's own page, so that
    // menuapp has no page open meanwhile.
    const std::optional<Page>& shownPluginMenu() const { return pluginMenu_; }
    // Sends the event to the open page (its pageId is set here); false when none is open.
    bool toOpenPage(QvifEvent event);
    bool toOpenPage(QvifKeyEvent event);

    // --- the screen ------------------------------------------------------------
    const std::string& screenText() const { return screenText_; }
    // The picture of the panel: menuapp's, or for a page it draws nothing on
    // (a plug-in's own menu, a page of an app without a page of the toolkit's
    // such as the memory pads) a picture that names the page.
    std::string screenSvg() const;
    uint64_t screenCount() const { return screenCount_; }
    void setScreenListener(std::function<void()> listener) { screenListener_ = std::move(listener); }

    // --- the chroma keyer (ChromaKeyer.h) ----------------------------------------
    // Carries out the QvifChromaKey commands whose result cmdresult leaves at
    // success, and the fine-tuning offsets.
    ChromaKeyer& chromaKeyer() { return *keyer_; }
    // The memories' registers, timeline and pad lamps (MemorySupport.h).
    MemoryBank& memoryBank() { return *memory_; }
    const MemoryBank& memoryBank() const { return *memory_; }

    // Alarms menuapp raised through the alarm service; each is also logged.
    uint32_t alarmRequests() const { return alarmRequests_; }

    // Messages sent to the client so far (for the console's wait).
    uint64_t sentCount() const { return sentCount_; }

private:
    struct Instance {
        std::vector<uint8_t> bytes;
        struct Pending {
            CommandBlockLayout block;
            int ticksLeft;
            int16_t result;
        };
        std::vector<Pending> pending;
        std::vector<uint32_t> lastReport;  // its mask words, for dump
    };
    struct Store {
        const qvif::RecordInfo* info;
        std::vector<Instance> instances;
    };

    void send(const Message& message);
    const std::vector<uint32_t>& dataBits(const qvif::RecordInfo& info);
    bool hello(const Message& message);
    void initialBroadcast();
    void request(const qvif::RecordInfo& info, const Message& message);
    void requestWhole(const qvif::RecordInfo& info, const Message& message);
    void registerPage(const Message& message);
    void registerFunction(FunctionRegistration f);
    void openById(uint8_t pageId, bool remember);
    void closePage();
    void showPage(std::optional<int> menuId);
    void pageEvent(uint8_t kind, uint8_t pageId);
    void beginTextEntry(const Message& message);
    void endTextEntry();
    void display(const Message& message);
    void imeReply(const Message& message);
    Instance* instance(uint16_t kind, int channel);
    const Instance* instance(uint16_t kind, int channel) const;
    Store* store(uint16_t kind);
    const Store& defaultStore(const qvif::RecordInfo& info);
    void answer(const qvif::RecordInfo& info, int channel, const CommandBlockLayout& block, int16_t result);
    int channelOf(const qvif::RecordInfo& info, std::span<const uint8_t> bytes) const;

    // The chroma keyer's part of a request (ChromaKeyer.cpp): the fields it
    // changed, and the result of its command.
    void keyerSees(const qvif::RecordInfo& info, std::span<const uint8_t> stored, std::span<const uint32_t> applied);
    int16_t keyerResult(const qvif::RecordInfo& info, std::span<const uint8_t> stored, int16_t configured);

    Output toClient_;
    std::ostream& log_;
    std::span<const qvif::RecordInfo* const> catalog_;
    std::map<uint16_t, Store> stores_;
    std::map<uint16_t, Store> defaults_;  // what stores_ start from, by kind
    std::map<uint16_t, CommandHook> hooks_;
    std::map<uint16_t, std::vector<uint32_t>> dataBits_;  // of reportAll, by kind
    PageRegistry pages_;
    std::vector<FunctionRegistration> functions_;
    std::set<std::string> functionKeys_;  // of functions_, for the duplicates
    bool functionsFull_ = false;
    std::optional<int> open_;      // menu id of the open page
    std::vector<int> returnTo_;    // menus that openPage covered, for closePage
    std::optional<Page> pluginMenu_;
    struct TextSession {
        std::optional<int> fieldPage;
        QvifImeEvent opened;
    };
    std::optional<TextSession> text_;
    std::string screenText_;
    std::string screenSvg_;
    uint64_t screenCount_ = 0;
    std::function<void()> screenListener_;
    uint64_t sentCount_ = 0;
    uint32_t alarmRequests_ = 0;
    bool connected_ = false;
    bool drivesTimer_ = false;
    bool trace_ = false;
    std::unique_ptr<ChromaKeyer> keyer_;
    std::unique_ptr<MemoryBank> memory_;
};

// Where a record's bytes say which instance they are of: the offset of its
// channel or index byte, or -1 for a record kept once.
int instanceOffset(const qvif::RecordInfo& info);

// Success code of a command block answer: 1 for the chroma-key record, else 0.
int16_t successCode(uint16_t kind);

}  // namespace qvengine
