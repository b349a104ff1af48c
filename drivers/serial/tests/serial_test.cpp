// The serial port driver on the host stand-in: each test loads a port's
// module, drives its file operations as a user program would and checks
// what reached the simulated port. Time is counted in ticks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "host/sim.h"

namespace {

// One build of the driver as the tests see it. The devname, major and window must match the macros
// in the port file that the module is built from. A major of 0 asks for a dynamic one, and load()
// then looks the device up under QV_SIM_DYNAMIC_MAJOR.
struct Port {
	const char *module;
	const char *devname;
	unsigned int major;
	unsigned long window;
};

const Port kEditor{"serial_qv730_editor", "editor", 51, 0x04000180ul};
const Port kCom{"serial_qv730_com", "com", 50, 0x04000140ul};
const Port kDynamic{"serial_qv730_dynamic", "dyn", 0, 0x04000100ul};
// Must equal QV730_WINDOW_SIZE. The two real windows adjoin: 0x04000140 + 64 is 0x04000180, so the
// com window ends where the editor window begins.
constexpr unsigned long kWindowSize = 64;

// The ioctl commands and read results as user programs know them.
constexpr unsigned int kResetFifo0 = 0xAE00;
constexpr unsigned int kResetFifo1 = 0xAE01;
constexpr unsigned int kSetRatio = 0xAE02;
constexpr unsigned int kSetParity = 0xAE03;
constexpr ssize_t kBreak = -1000;
constexpr ssize_t kParityError = -1001;
// ENOTSUPP is internal to the kernel and differs from the ENOTSUP of user space headers, so its
// number is spelled out here.
constexpr ssize_t kNotSupported = -524;

using Bytes = std::vector<u8>;

std::string portName(const Port &port)
{
	return port.devname;
}

// googletest finds this overload by the argument's type and uses it when it prints a parameter.
// Without it the struct would be shown as raw bytes.
void PrintTo(const Port &port, std::ostream *os)
{
	*os << port.module;
}

std::string portTestName(const ::testing::TestParamInfo<Port> &param)
{
	return portName(param.param);
}

// Joins port and case into a suffix such as "editorRegionTaken". googletest accepts only letters,
// digits and underscores here and needs unique names, so a case's name must keep to both rules.
template <typename Case>
std::string caseTestName(const ::testing::TestParamInfo<std::tuple<Port, Case>> &param)
{
	return portName(std::get<0>(param.param)) + std::get<1>(param.param).name;
}

void expectNoViolations()
{
	for (size_t i = 0; i < qv_sim_violation_count(); i++)
		ADD_FAILURE() << "violation: " << qv_sim_violation(i);
}

std::vector<std::string> lifecycleLog()
{
	std::vector<std::string> log;
	for (size_t i = 0; i < qv_sim_log_count(); i++)
		log.emplace_back(qv_sim_log_entry(i));
	return log;
}

// Bridges the simulator's plain function pointer to a std::function. The ctx pointer must refer to
// a std::function that is still alive when the tick comes.
void tickTrampoline(unsigned long tick, void *ctx)
{
	(*static_cast<std::function<void(unsigned long)> *>(ctx))(tick);
}

// Waits for another thread to reach a state; only a guard against a hang.
bool eventually(const std::function<bool()> &reached)
{
	// The limit is wall clock time, not ticks, because a thread that is stuck may stop the ticks
	// as well.
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (!reached()) {
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::yield();
	}
	return true;
}

// Base of the fixtures that drive a loaded port. A test calls load() first, then configure() if it
// transfers data, and TearDown() unloads the module and checks that nothing it acquired is left.
class DriverTest : public ::testing::Test {
protected:
	// Resets the simulator before loading, so any simulator setting a test wants has to be made
	// after this call. It returns void because the ASSERT macros leave the function with a plain
	// return.
	void load(const Port &port)
	{
		port_ = port;
		qv_sim_reset();
		ASSERT_EQ(qv_sim_load(port.module), 0);
		// Set before the lookup below, so that TearDown() still unloads the module if that
		// assertion ends load() early.
		loaded_ = true;
		fops_ = qv_sim_chrdev_fops(port.major ? port.major : QV_SIM_DYNAMIC_MAJOR);
		ASSERT_NE(fops_, nullptr);
	}

	void TearDown() override
	{
		// The simulator holds a pointer to tickHook_, a member of this fixture, so the hook is
		// removed before the fixture goes away.
		qv_sim_set_tick_hook(nullptr, nullptr);
		// False when the load failed or when the test has already unloaded the module itself.
		if (loaded_)
			qv_sim_unload(port_.module);
		EXPECT_EQ(qv_sim_chrdev_count(), 0u);
		EXPECT_EQ(qv_sim_region_count(), 0u);
		EXPECT_EQ(qv_sim_mapping_count(), 0u);
		EXPECT_EQ(qv_sim_live_allocations(), 0u);
		EXPECT_EQ(qv_sim_semaphores_held(), 0u);
		expectNoViolations();
	}

	// Calls the handler directly with an empty file and no open before it. That works because the
	// driver's read, write and ioctl handlers do not look at the file.
	long ioctl(unsigned int cmd, unsigned long arg = 0)
	{
		struct file f {};
		return fops_->unlocked_ioctl(&f, cmd, arg);
	}

	// Transfers return -EAGAIN until both ioctls have succeeded, so both are needed. The values
	// themselves do not matter to the driver, which only passes them to the registers.
	void configure()
	{
		ASSERT_EQ(ioctl(kSetRatio, 0x0010), 0);
		ASSERT_EQ(ioctl(kSetParity, 0x01), 0);
	}

	// Returns the handler's raw result, so a test can see -ERESTARTSYS, which a real kernel would
	// turn into a restart or EINTR before the program saw it.
	ssize_t read(void *buf, size_t count)
	{
		struct file f {};
		loff_t pos = 0;
		ssize_t result = fops_->read(&f, static_cast<char *>(buf), count, &pos);
		qv_sim_deliver_signal();
		return result;
	}

	ssize_t write(const void *buf, size_t count)
	{
		struct file f {};
		loff_t pos = 0;
		ssize_t result = fops_->write(&f, static_cast<const char *>(buf), count, &pos);
		qv_sim_deliver_signal();
		return result;
	}

	// The returned buffer keeps its full length even after a short or failed read, with zeros
	// where nothing was copied. Only *result tells how much of it is valid.
	Bytes readBytes(size_t count, ssize_t *result)
	{
		Bytes buf(count);
		*result = read(buf.data(), count);
		return buf;
	}

	void receive(const Bytes &bytes, int flags = 0)
	{
		for (u8 b : bytes)
			qv_sim_uart_receive(port_.window, b, flags);
	}

	// The buffer is larger than the longest write in these tests, 1000 bytes, and is then cut to
	// the number of bytes the port reports.
	Bytes sent()
	{
		Bytes out(8192);
		out.resize(qv_sim_uart_sent(port_.window, out.data(), out.size()));
		return out;
	}

	// Keeps the function in a member because only its address is handed on. A local copy would be
	// gone by the time the first tick comes.
	void onTick(std::function<void(unsigned long)> hook)
	{
		tickHook_ = std::move(hook);
		qv_sim_set_tick_hook(tickTrampoline, &tickHook_);
	}

	Port port_{};
	bool loaded_ = false;
	const struct file_operations *fops_ = nullptr;
	std::function<void(unsigned long)> tickHook_;
};

const auto kPorts = ::testing::Values(kEditor, kCom);

// ---- module load and unload ----

struct LoadCase {
	const char *name;
	int fault;  // a qv_sim_fault, or -1 for none
	int result;
	std::vector<std::string> log;
};

void PrintTo(const LoadCase &c, std::ostream *os)
{
	*os << c.name;
}

// The order of qv730_serial_cleanup: the device goes first, so that no new open can reach
// registers that are about to be unmapped.
const std::vector<std::string> kUnloadLog{"unregister_chrdev", "iounmap", "release_mem_region"};

// A failing step must undo just the steps before it. When ioremap fails, init jumps to fail_map
// and releases the region, but has no mapping to undo. All three failures are reported as -EBUSY,
// whichever step caused them.
const LoadCase kLoadCases[] = {
	{"AllGranted", -1, 0,
	 {"sema_init", "init_waitqueue_head", "request_mem_region", "ioremap", "register_chrdev"}},
	{"RegionTaken", QV_SIM_FAULT_REQUEST_MEM_REGION, -EBUSY,
	 {"sema_init", "init_waitqueue_head", "request_mem_region failed"}},
	{"MappingFails", QV_SIM_FAULT_IOREMAP, -EBUSY,
	 {"sema_init", "init_waitqueue_head", "request_mem_region", "ioremap failed", "release_mem_region"}},
	{"RegistrationFails", QV_SIM_FAULT_REGISTER_CHRDEV, -EBUSY,
	 {"sema_init", "init_waitqueue_head", "request_mem_region", "ioremap", "register_chrdev failed", "iounmap",
	  "release_mem_region"}},
};

// Does not build on DriverTest, whose load() asserts success, because three of the four cases
// expect the load to fail.
class ModuleLoadTest : public ::testing::TestWithParam<std::tuple<Port, LoadCase>> {};

TEST_P(ModuleLoadTest, AcquiresInOrderAndReleasesInReverse)
{
	const auto &[port, c] = GetParam();
	qv_sim_reset();
	if (c.fault >= 0)
		qv_sim_inject_fault(static_cast<qv_sim_fault>(c.fault));

	EXPECT_EQ(qv_sim_load(port.module), c.result);
	EXPECT_EQ(lifecycleLog(), c.log);
	// A failed init has already released what it took, so only a successful load is followed by an
	// unload.
	if (c.result == 0) {
		qv_sim_unload(port.module);
		// The log runs on from load to unload, so the expected list is the load entries followed
		// by the unload entries.
		auto expected = c.log;
		expected.insert(expected.end(), kUnloadLog.begin(), kUnloadLog.end());
		EXPECT_EQ(lifecycleLog(), expected);
	}
	EXPECT_EQ(qv_sim_chrdev_count(), 0u);
	EXPECT_EQ(qv_sim_region_count(), 0u);
	EXPECT_EQ(qv_sim_mapping_count(), 0u);
	expectNoViolations();
}

// There is no reset between the two loads, so a region or device left behind by the first would
// still be there for the second. The test also relies on an injected fault failing one call only.
TEST_P(ModuleLoadTest, LoadsAgainAfterwards)
{
	const auto &[port, c] = GetParam();
	qv_sim_reset();
	if (c.fault >= 0)
		qv_sim_inject_fault(static_cast<qv_sim_fault>(c.fault));
	if (qv_sim_load(port.module) == 0)
		qv_sim_unload(port.module);

	ASSERT_EQ(qv_sim_load(port.module), 0);
	EXPECT_NE(qv_sim_chrdev_fops(port.major), nullptr);
	qv_sim_unload(port.module);
	expectNoViolations();
}

// Two ports times four cases give eight parameters, and each of the suite's tests runs once for
// every one of them.
INSTANTIATE_TEST_SUITE_P(Serial, ModuleLoadTest, ::testing::Combine(kPorts, ::testing::ValuesIn(kLoadCases)),
			 caseTestName<LoadCase>);

// ---- the two builds ----

class BuildTest : public DriverTest, public ::testing::WithParamInterface<Port> {};

// The region is claimed under "/dev/mem" for both ports, because QV730_REGION_NAME is fixed in the
// shared source and does not follow the device name.
TEST_P(BuildTest, RegistersItsNameMajorAndWindow)
{
	const Port &port = GetParam();
	load(port);
	EXPECT_STREQ(qv_sim_chrdev_name(port.major), port.devname);
	EXPECT_EQ(qv_sim_chrdev_count(), 1u);
	EXPECT_STREQ(qv_sim_region_name(port.window, kWindowSize), "/dev/mem");
	EXPECT_TRUE(qv_sim_mapped(port.window, kWindowSize));
	EXPECT_EQ(qv_sim_mapping_count(), 1u);
}

// Since the windows adjoin, an offset of 64 or more from the com port would land in the editor's
// registers. The access count of the other window would show that.
TEST_P(BuildTest, ReachesOnlyItsOwnWindow)
{
	const Port &port = GetParam();
	const Port &other = port.major == kEditor.major ? kCom : kEditor;
	load(port);
	configure();
	const Bytes data{'o', 'k'};
	ASSERT_EQ(write(data.data(), data.size()), 2);
	EXPECT_EQ(sent(), data);
	EXPECT_EQ(qv_sim_uart_accesses(other.window), 0u);
}

INSTANTIATE_TEST_SUITE_P(Serial, BuildTest, kPorts, portTestName);

// Driver state such as register_addr, the semaphore and the configured flags is static in the
// shared source, so each module has its own copy and the two can be loaded together.
TEST(SerialBuilds, BothModulesLoadSideBySide)
{
	qv_sim_reset();
	ASSERT_EQ(qv_sim_load(kEditor.module), 0);
	ASSERT_EQ(qv_sim_load(kCom.module), 0);
	EXPECT_STREQ(qv_sim_chrdev_name(51), "editor");
	EXPECT_STREQ(qv_sim_chrdev_name(50), "com");
	EXPECT_EQ(qv_sim_region_count(), 2u);
	qv_sim_unload(kCom.module);
	qv_sim_unload(kEditor.module);
	EXPECT_EQ(qv_sim_chrdev_count(), 0u);
	EXPECT_EQ(qv_sim_region_count(), 0u);
	expectNoViolations();
}

class DynamicMajorTest : public DriverTest {};

// With a major of 0, init stores the number that register_chrdev returned in devmajor. Cleanup
// unregisters by devmajor, so without that step it would pass 0 and the device would stay
// registered.
TEST_F(DynamicMajorTest, KeepsTheMajorItWasGivenAndUnregistersIt)
{
	load(kDynamic);
	EXPECT_STREQ(qv_sim_chrdev_name(QV_SIM_DYNAMIC_MAJOR), "dyn");
	qv_sim_unload(kDynamic.module);
	// Keeps TearDown() from unloading the module a second time.
	loaded_ = false;
	EXPECT_EQ(qv_sim_chrdev_count(), 0u);
}

// An open can come as soon as the device is registered.
class RegistrationTest : public DriverTest, public ::testing::WithParamInterface<Port> {};

TEST_P(RegistrationTest, DeviceWorksFromTheMomentItIsRegistered)
{
	// The starting values differ from the expected results, so the test fails if the hook does not
	// run at all.
	struct Seen {
		long ratio = 1, parity = 1;
		ssize_t written = 0;
	} seen;
	qv_sim_reset();
	// Uses the device from inside the registration, before init has returned. The write needs the
	// semaphore, the wait queue and the mapping, so it works only if init set these up first. The
	// lambda captures nothing because it must convert to a plain function pointer, hence the ctx
	// argument.
	qv_sim_set_register_hook(
		[](unsigned int, const struct file_operations *fops, void *ctx) {
			auto *s = static_cast<Seen *>(ctx);
			struct file f {};
			loff_t pos = 0;
			s->ratio = fops->unlocked_ioctl(&f, kSetRatio, 5);
			s->parity = fops->unlocked_ioctl(&f, kSetParity, 1);
			s->written = fops->write(&f, "R", 1, &pos);
		},
		&seen);
	// load() cannot be used here, because its reset would come after the hook was set. As fops_
	// stays null, the read, write and ioctl helpers are not available in this test; sent() needs
	// only port_.
	port_ = GetParam();
	ASSERT_EQ(qv_sim_load(port_.module), 0);
	loaded_ = true;
	EXPECT_EQ(seen.ratio, 0);
	EXPECT_EQ(seen.parity, 0);
	EXPECT_EQ(seen.written, 1);
	EXPECT_EQ(sent(), Bytes{'R'});
}

INSTANTIATE_TEST_SUITE_P(Serial, RegistrationTest, kPorts, portTestName);

// ---- open, release, ioctl ----

class SerialPortTest : public DriverTest, public ::testing::WithParamInterface<Port> {
protected:
	void SetUp() override { load(GetParam()); }
};

TEST_P(SerialPortTest, OpenRefusesNonBlockingCallers)
{
	struct inode node {};
	struct file nonblocking {};
	nonblocking.f_flags = O_RDWR | O_NONBLOCK;
	EXPECT_EQ(fops_->open(&node, &nonblocking), kNotSupported);
}

// Open keeps no state and release does nothing, so openers need not pair up in any order.
// Exclusion happens per transfer, in the semaphore.
TEST_P(SerialPortTest, OpensAnyNumberOfTimes)
{
	struct inode node {};
	struct file first {}, second {};
	first.f_flags = O_RDWR;
	second.f_flags = O_RDONLY;
	EXPECT_EQ(fops_->open(&node, &first), 0);
	EXPECT_EQ(fops_->open(&node, &second), 0);
	EXPECT_EQ(fops_->release(&node, &second), 0);
	EXPECT_EQ(fops_->release(&node, &first), 0);
}

INSTANTIATE_TEST_SUITE_P(Serial, SerialPortTest, kPorts, portTestName);

struct IoctlCase {
	const char *name;
	unsigned int cmd;
	unsigned long arg;
	bool capable;
	long result;
	u32 ratio, parity, fifoReset;  // the registers afterwards
};

void PrintTo(const IoctlCase &c, std::ostream *os)
{
	*os << c.name;
}

const IoctlCase kIoctlCases[] = {
	{"ResetFifo0", kResetFifo0, 7, false, 0, 0, 0, 1u << 0},
	{"ResetFifo1", kResetFifo1, 7, false, 0, 0, 0, 1u << 1},
	{"SetRatio", kSetRatio, 0x12345, true, 0, 0x2345, 0, 0},
	{"SetRatioAllSixteenBits", kSetRatio, 0x3f00d, true, 0, 0xf00d, 0, 0},
	{"SetRatioRefused", kSetRatio, 0x12345, false, -EPERM, 0, 0, 0},
	{"SetParity", kSetParity, 0x1a5, true, 0, 0, 0xa5, 0},
	{"SetParityRefused", kSetParity, 0x1a5, false, -EPERM, 0, 0, 0},
	{"UnknownNext", 0xAE04, 1, true, -EINVAL, 0, 0, 0},
	{"UnknownOther", 0xAD02, 1, true, -EINVAL, 0, 0, 0},
};

class IoctlTest : public DriverTest, public ::testing::WithParamInterface<std::tuple<Port, IoctlCase>> {
protected:
	void SetUp() override { load(std::get<0>(GetParam())); }
};

// Checks all three registers for every command, so a command that also wrote to another one's
// register would be noticed.
TEST_P(IoctlTest, WritesItsRegisterAndReturns)
{
	const IoctlCase &c = std::get<1>(GetParam());
	qv_sim_set_capable(c.capable);
	EXPECT_EQ(ioctl(c.cmd, c.arg), c.result);
	EXPECT_EQ(qv_sim_uart_ratio(port_.window), c.ratio);
	EXPECT_EQ(qv_sim_uart_parity(port_.window), c.parity);
	EXPECT_EQ(qv_sim_uart_fifo_reset(port_.window), c.fifoReset);
}

INSTANTIATE_TEST_SUITE_P(Serial, IoctlTest, ::testing::Combine(kPorts, ::testing::ValuesIn(kIoctlCases)),
			 caseTestName<IoctlCase>);

// Pins the literal value that programs see, where the table above compares with the EPERM macro.
TEST_P(SerialPortTest, RefusedIoctlReturnsMinusOne)
{
	qv_sim_set_capable(false);
	EXPECT_EQ(ioctl(kSetRatio, 9), -1);
	EXPECT_EQ(ioctl(kSetParity, 9), -1);
}

// ---- reads and writes wait for both settings ----

struct SettingStep {
	unsigned int cmd;
	bool capable;
};

struct SettingsCase {
	const char *name;
	std::vector<SettingStep> steps;
};

void PrintTo(const SettingsCase &c, std::ostream *os)
{
	*os << c.name;
}

// Each case leaves at least one of the driver's two flags unset. A refused ioctl returns before it
// sets its flag, so it counts as not made.
const SettingsCase kUnsetCases[] = {
	{"Nothing", {}},
	{"RatioOnly", {{kSetRatio, true}}},
	{"ParityOnly", {{kSetParity, true}}},
	{"RatioRefused", {{kSetRatio, false}, {kSetParity, true}}},
	{"ParityRefused", {{kSetRatio, true}, {kSetParity, false}}},
	{"FifoResets", {{kResetFifo0, true}, {kResetFifo1, true}}},
};

class UnsetTest : public DriverTest, public ::testing::WithParamInterface<std::tuple<Port, SettingsCase>> {
protected:
	void SetUp() override { load(std::get<0>(GetParam())); }
};

TEST_P(UnsetTest, ReadAndWriteAreRefused)
{
	for (const SettingStep &step : std::get<1>(GetParam()).steps) {
		qv_sim_set_capable(step.capable);
		// The result is ignored because some steps are meant to be refused.
		ioctl(step.cmd, 3);
	}
	// With a byte waiting, a read that got past the check would return instead of hanging, and the
	// pending count at the end shows that nothing was taken.
	receive({'x'});
	u8 buf[1] = {0};
	EXPECT_EQ(write("y", 1), -EAGAIN);
	EXPECT_EQ(read(buf, 1), -EAGAIN);
	// A zero count is refused too, because the settings are checked before the count is looked at.
	EXPECT_EQ(write("", 0), -EAGAIN);
	EXPECT_TRUE(sent().empty());
	EXPECT_EQ(qv_sim_uart_rx_pending(port_.window), 1u);
}

INSTANTIATE_TEST_SUITE_P(Serial, UnsetTest, ::testing::Combine(kPorts, ::testing::ValuesIn(kUnsetCases)),
			 caseTestName<SettingsCase>);

TEST_P(SerialPortTest, ZeroCountsAreServedOnceBothSettingsAreMade)
{
	configure();
	u8 buf[1] = {0};
	EXPECT_EQ(write(buf, 0), 0);
	EXPECT_EQ(read(buf, 0), 0);
	EXPECT_TRUE(sent().empty());
	EXPECT_EQ(qv_sim_ticks(), 0u);
}

// ---- read ----

TEST_P(SerialPortTest, ReadDeliversWaitingBytes)
{
	configure();
	receive({'a', 'b', 'c', 'd', 'e'});
	ssize_t result = 0;
	Bytes got = readBytes(4, &result);
	EXPECT_EQ(result, 4);
	EXPECT_EQ(got, (Bytes{'a', 'b', 'c', 'd'}));
	EXPECT_EQ(qv_sim_uart_rx_pending(port_.window), 1u);
	EXPECT_EQ(qv_sim_ticks(), 0u);
}

TEST_P(SerialPortTest, ReadPollsOncePerTickUntilEveryByteArrived)
{
	configure();
	// The bytes '3', '6' and '9' arrive at ticks 3, 6 and 9. The read finds the last one right
	// after the ninth sleep, so it takes nine ticks and not ten.
	onTick([this](unsigned long tick) {
		if (tick % 3 == 0)
			qv_sim_uart_receive(port_.window, static_cast<u8>('0' + tick), 0);
	});
	ssize_t result = 0;
	Bytes got = readBytes(3, &result);
	EXPECT_EQ(result, 3);
	EXPECT_EQ(got, (Bytes{'3', '6', '9'}));
	EXPECT_EQ(qv_sim_ticks(), 9u);
}

TEST_P(SerialPortTest, ReadIgnoresReceiveOverflow)
{
	// The receive FIFO holds four bytes, so the fifth and sixth arrivals overflow it. The driver
	// reads the overflow bit along with the break bit but acts only on the break.
	qv_sim_uart_configure(port_.window, 4, 16, 1);
	configure();
	receive({1, 2, 3, 4, 5, 6});
	ssize_t result = 0;
	Bytes got = readBytes(4, &result);
	EXPECT_EQ(result, 4);
	EXPECT_EQ(got, (Bytes{1, 2, 3, 4}));
}

struct Arrival {
	u8 byte;
	int flags;
};

struct ReadErrorCase {
	const char *name;
	std::vector<Arrival> arrivals;
	size_t count;
	ssize_t result;
	Bytes left;  // what the next read delivers
};

void PrintTo(const ReadErrorCase &c, std::ostream *os)
{
	*os << c.name;
}

constexpr int kPar = QV_SIM_RX_PARITY_ERROR;
constexpr int kBrk = QV_SIM_RX_BREAK;

// Bytes collected before the error are lost with it: in ParitySecond 'a' is dropped, 'b' has been
// taken from the data register, and the next read starts at 'c'. For a break the driver returns
// without reading the data register, and the next read is expected to start with the byte behind
// the break.
const ReadErrorCase kReadErrorCases[] = {
	{"BreakSecond", {{'a', 0}, {0, kBrk}, {'b', 0}, {'c', 0}, {'d', 0}, {'e', 0}}, 4, kBreak, {'b', 'c', 'd', 'e'}},
	{"BreakFirst", {{0, kBrk}, {'a', 0}}, 1, kBreak, {'a'}},
	{"ParitySecond", {{'a', 0}, {'b', kPar}, {'c', 0}, {'d', 0}}, 4, kParityError, {'c', 'd'}},
	{"ParityLast", {{'a', 0}, {'b', 0}, {'c', 0}, {'d', kPar}, {'e', 0}}, 4, kParityError, {'e'}},
};

class ReadErrorTest : public DriverTest, public ::testing::WithParamInterface<std::tuple<Port, ReadErrorCase>> {
protected:
	void SetUp() override { load(std::get<0>(GetParam())); }
};

TEST_P(ReadErrorTest, ReturnsTheErrorAndDeliversNothing)
{
	const ReadErrorCase &c = std::get<1>(GetParam());
	configure();
	for (const Arrival &a : c.arrivals)
		qv_sim_uart_receive(port_.window, a.byte, a.flags);

	// The filler 0xee is not among the arriving bytes, so any copy to the caller would show. The
	// driver copies a chunk out only after it was collected without an error.
	Bytes buf(c.count, 0xee);
	EXPECT_EQ(read(buf.data(), c.count), c.result);
	EXPECT_EQ(buf, Bytes(c.count, 0xee));

	// This read also shows that the failed one gave the semaphore back, since it would wait
	// forever otherwise.
	ssize_t result = 0;
	Bytes next = readBytes(c.left.size(), &result);
	EXPECT_EQ(result, static_cast<ssize_t>(c.left.size()));
	EXPECT_EQ(next, c.left);
}

INSTANTIATE_TEST_SUITE_P(Serial, ReadErrorTest, ::testing::Combine(kPorts, ::testing::ValuesIn(kReadErrorCases)),
			 caseTestName<ReadErrorCase>);

TEST_P(SerialPortTest, SignalBeforeAnyByteEndsTheReadAndFreesThePort)
{
	configure();
	qv_sim_signal_after_sleeps(5);
	u8 buf[4] = {0};
	EXPECT_EQ(read(buf, 4), -ERESTARTSYS);
	EXPECT_EQ(qv_sim_ticks(), 5u);
	EXPECT_EQ(qv_sim_semaphores_held(), 0u);

	receive({'n'});
	EXPECT_EQ(read(buf, 1), 1);
	EXPECT_EQ(buf[0], 'n');
}

// The two waiting bytes are taken without a sleep, and the signal comes in the third sleep for the
// next byte. The driver then drops the signal result and copies out the two bytes it has.
TEST_P(SerialPortTest, SignalAfterSomeBytesReturnsThoseBytes)
{
	configure();
	receive({'p', 'q'});
	qv_sim_signal_after_sleeps(3);
	Bytes buf(4, 0xee);
	EXPECT_EQ(read(buf.data(), 4), 2);
	EXPECT_EQ(buf, (Bytes{'p', 'q', 0xee, 0xee}));
	EXPECT_EQ(qv_sim_ticks(), 3u);
}

// Having collected bytes, the driver clears the signal result before it copies them out, so the
// failed copy decides and the caller gets -EFAULT.
TEST_P(SerialPortTest, SignalAfterSomeBytesIntoABadBufferFaults)
{
	configure();
	receive({'p', 'q'});
	qv_sim_signal_after_sleeps(1);
	u8 buf[4] = {0};
	qv_sim_set_bad_user_range(buf, sizeof(buf));
	EXPECT_EQ(read(buf, 4), -EFAULT);
}

TEST_P(SerialPortTest, ReadIntoABadBufferFaults)
{
	configure();
	receive({'p', 'q'});
	u8 buf[2] = {0};
	qv_sim_set_bad_user_range(buf + 1, 1);
	EXPECT_EQ(read(buf, 2), -EFAULT);
	EXPECT_EQ(qv_sim_semaphores_held(), 0u);
}

// The buffer is allocated before the port is polled, so a failed allocation costs no received
// bytes. The second read succeeds only if the semaphore was released on that path.
TEST_P(SerialPortTest, ReadWithoutMemoryTakesNothing)
{
	configure();
	receive({'p', 'q'});
	qv_sim_inject_fault(QV_SIM_FAULT_KMALLOC);
	u8 buf[2] = {0};
	EXPECT_EQ(read(buf, 2), -ENOMEM);
	EXPECT_EQ(qv_sim_uart_rx_pending(port_.window), 2u);
	EXPECT_EQ(read(buf, 2), 2);
}

// Since 7 is odd, i * 7 runs through all 256 byte values before repeating, and i / 256 shifts each
// further block by one. Byte 0 is 0 and byte 256 is 1, so chunks of 256 that were swapped or sent
// twice do not compare equal.
Bytes pattern(size_t n)
{
	Bytes data(n);
	for (size_t i = 0; i < n; i++)
		data[i] = static_cast<u8>(i * 7 + i / 256);
	return data;
}

// ---- reads larger than one kernel buffer ----

constexpr size_t kLargeRead = 1000;
constexpr size_t kNone = SIZE_MAX;
// Smaller than the driver's chunk of 256, so filling even one chunk takes several ticks.
constexpr size_t kRxFifo = 64;
constexpr size_t kPage = 4096;
// Bytes that follow the large read's share of the arrivals, for the next read.
constexpr size_t kTail = 8;

struct LargeReadCase {
	const char *name;
	size_t errorAt;  // the arrival carrying errorFlags, or kNone
	int errorFlags;
	size_t badUserAt;  // first byte of the caller's buffer that cannot be written, or kNone
	ssize_t result;
};

void PrintTo(const LargeReadCase &c, std::ostream *os)
{
	*os << c.name;
}

// The result of a read through one buffer of the caller's count: a break or
// parity error wins over a bad buffer, and a bad buffer is found only once
// every byte was collected.
const LargeReadCase kLargeReadCases[] = {
	{"AllArrive", kNone, 0, kNone, static_cast<ssize_t>(kLargeRead)},
	{"BreakLate", 700, kBrk, kNone, kBreak},
	{"ParityLate", 700, kPar, kNone, kParityError},
	{"BadBufferEarly", kNone, 0, 10, -EFAULT},
	{"BadBufferLast", kNone, 0, kLargeRead - 1, -EFAULT},
	{"BadBufferThenParity", 700, kPar, 10, kParityError},
	{"BadBufferThenBreak", 700, kBrk, 10, kBreak},
};

class LargeReadTest : public DriverTest, public ::testing::WithParamInterface<std::tuple<Port, LargeReadCase>> {
protected:
	void SetUp() override
	{
		load(std::get<0>(GetParam()));
		qv_sim_uart_configure(port_.window, kRxFifo, 16, 1);
		configure();
	}

	// Hands the arrivals to the port as fast as its receive FIFO takes them.
	void feed(std::vector<Arrival> arrivals)
	{
		arrivals_ = std::move(arrivals);
		next_ = 0;
		fill();
		// The first FIFO load is already in place when the read starts; each tick then tops it up.
		onTick([this](unsigned long) { fill(); });
	}

	void fill()
	{
		// Stops at a full FIFO, so no arrival is lost to overflow and the tests can account for
		// every byte.
		while (next_ < arrivals_.size() && qv_sim_uart_rx_pending(port_.window) < kRxFifo) {
			qv_sim_uart_receive(port_.window, arrivals_[next_].byte, arrivals_[next_].flags);
			next_++;
		}
	}

	std::vector<Arrival> arrivals_;
	size_t next_ = 0;
};

TEST_P(LargeReadTest, GivesTheResultOfOneBufferFromBoundedSleepingChunks)
{
	const LargeReadCase &c = std::get<1>(GetParam());
	const Bytes data = pattern(kLargeRead + 1 + kTail);
	std::vector<Arrival> arrivals;
	for (size_t i = 0; i < data.size(); i++)
		arrivals.push_back({data[i], i == c.errorAt ? c.errorFlags : 0});
	feed(arrivals);

	Bytes buf(kLargeRead, 0xee);
	if (c.badUserAt != kNone)
		qv_sim_set_bad_user_range(buf.data() + c.badUserAt, 1);
	EXPECT_EQ(read(buf.data(), buf.size()), c.result);
	// The contents are compared only on success. A failed read may have filled part of the buffer:
	// with an error at 700, bytes 0 to 511 were copied out as two full chunks before it.
	if (c.result > 0) {
		EXPECT_EQ(buf, Bytes(data.begin(), data.begin() + c.result));
	}
	qv_sim_set_bad_user_range(nullptr, 0);

	// An error at arrival 700 uses up arrivals 0 to 700, so the next read starts at 701. A bad
	// buffer does not stop the collecting, so all 1000 bytes are gone after -EFAULT.
	const size_t taken = c.errorAt != kNone ? c.errorAt + 1 : kLargeRead;
	ssize_t result = 0;
	Bytes next = readBytes(kTail, &result);
	EXPECT_EQ(result, static_cast<ssize_t>(kTail));
	EXPECT_EQ(next, Bytes(data.begin() + static_cast<std::ptrdiff_t>(taken),
			      data.begin() + static_cast<std::ptrdiff_t>(taken + kTail)));

	// The limits do not name the driver's chunk size, so it may change as long as it stays below
	// the count and within a page.
	EXPECT_LT(qv_sim_largest_allocation(), kLargeRead);
	EXPECT_LE(qv_sim_largest_allocation(), kPage);
	EXPECT_EQ(qv_sim_allocation_flags(), GFP_KERNEL);
}

TEST_P(LargeReadTest, SignalAfterManyBytesReturnsThemAll)
{
	const Bytes data = pattern(kLargeRead);
	std::vector<Arrival> arrivals;
	for (u8 b : data)
		arrivals.push_back({b, 0});
	feed(arrivals);
	// Each sleep lets one FIFO's worth arrive, the signalled one included.
	constexpr unsigned long kSleeps = 12;
	// The first 64 bytes are there before any sleep and eleven sleeps bring 704 more, which makes
	// 768. The twelfth sleep ends in the signal, so the bytes that came with it stay in the FIFO
	// for the read below, which collects the remaining 232.
	qv_sim_signal_after_sleeps(kSleeps);

	Bytes buf(kLargeRead, 0xee);
	ssize_t result = read(buf.data(), buf.size());
	ASSERT_EQ(result, static_cast<ssize_t>(kRxFifo * kSleeps));
	const auto n = static_cast<std::ptrdiff_t>(result);
	EXPECT_EQ(Bytes(buf.begin(), buf.begin() + n), Bytes(data.begin(), data.begin() + n));
	EXPECT_EQ(Bytes(buf.begin() + n, buf.end()), Bytes(kLargeRead - static_cast<size_t>(n), 0xee));

	Bytes rest(kLargeRead - static_cast<size_t>(n));
	EXPECT_EQ(read(rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
	EXPECT_EQ(rest, Bytes(data.begin() + n, data.end()));
}

INSTANTIATE_TEST_SUITE_P(Serial, LargeReadTest, ::testing::Combine(kPorts, ::testing::ValuesIn(kLargeReadCases)),
			 caseTestName<LargeReadCase>);

// ---- write ----

TEST_P(SerialPortTest, WriteWaitsTickByTickForRoomInTheTransmitFifo)
{
	// The transmit FIFO holds four bytes and sends one per tick. Four of the ten bytes go in at
	// once and each of the other six waits one tick, which gives six ticks.
	qv_sim_uart_configure(port_.window, 16, 4, 1);
	configure();
	const Bytes data = pattern(10);
	EXPECT_EQ(write(data.data(), data.size()), 10);
	EXPECT_EQ(sent(), data);
	EXPECT_EQ(qv_sim_ticks(), 6u);
}

TEST_P(SerialPortTest, WriteDoesNotWaitForTheFifoToDrain)
{
	// Nothing drains here. The driver checks for a full FIFO before each byte and not after the
	// last, so eight bytes fit without a sleep.
	qv_sim_uart_configure(port_.window, 16, 8, 0);
	configure();
	const Bytes data = pattern(8);
	EXPECT_EQ(write(data.data(), data.size()), 8);
	EXPECT_EQ(qv_sim_uart_tx_pending(port_.window), 8u);
	EXPECT_EQ(qv_sim_ticks(), 0u);
}

TEST_P(SerialPortTest, ZeroCountWriteSendsAndAllocatesNothing)
{
	configure();
	EXPECT_EQ(write("z", 0), 0);
	EXPECT_TRUE(sent().empty());
	EXPECT_EQ(qv_sim_largest_allocation(), 0u);
}

TEST_P(SerialPortTest, LargeWriteIsBufferedInBoundedSleepingChunks)
{
	constexpr size_t kCount = 1000;
	qv_sim_uart_configure(port_.window, 16, 64, 64);
	configure();
	const Bytes data = pattern(kCount);
	EXPECT_EQ(write(data.data(), data.size()), static_cast<ssize_t>(kCount));
	EXPECT_EQ(sent(), data);
	EXPECT_LT(qv_sim_largest_allocation(), kCount);
	EXPECT_LE(qv_sim_largest_allocation(), kPage);
	EXPECT_EQ(qv_sim_allocation_flags(), GFP_KERNEL);
}

TEST_P(SerialPortTest, SignalBeforeAnyByteEndsTheWrite)
{
	qv_sim_uart_configure(port_.window, 16, 2, 0);
	configure();
	// Fills the two-byte FIFO, which does not drain, so the next write has to wait for room before
	// its first byte.
	ASSERT_EQ(write("ab", 2), 2);
	qv_sim_signal_after_sleeps(3);
	EXPECT_EQ(write("cde", 3), -ERESTARTSYS);
	EXPECT_EQ(sent(), (Bytes{'a', 'b'}));
	EXPECT_EQ(qv_sim_ticks(), 3u);
}

TEST_P(SerialPortTest, SignalAfterSomeBytesReturnsTheCountSent)
{
	qv_sim_uart_configure(port_.window, 16, 2, 0);
	configure();
	qv_sim_signal_after_sleeps(4);
	// Two bytes fit and the third waits until the signal. A count above zero takes precedence over
	// the error, so the result is 2.
	EXPECT_EQ(write("abcde", 5), 2);
	EXPECT_EQ(sent(), (Bytes{'a', 'b'}));
	EXPECT_EQ(qv_sim_ticks(), 4u);
}

TEST_P(SerialPortTest, WriteFromABadBufferFaultsAndSendsNothing)
{
	configure();
	const Bytes data = pattern(8);
	// A chunk is copied in whole before any of it is sent, so the bad byte at 4 also holds back
	// the four good bytes before it.
	qv_sim_set_bad_user_range(data.data() + 4, 1);
	EXPECT_EQ(write(data.data(), data.size()), -EFAULT);
	EXPECT_TRUE(sent().empty());
}

TEST_P(SerialPortTest, WriteFaultingLaterReturnsWhatWasSent)
{
	constexpr size_t kBadAt = 900;
	qv_sim_uart_configure(port_.window, 16, 64, 64);
	configure();
	const Bytes data = pattern(1000);
	qv_sim_set_bad_user_range(data.data() + kBadAt, 1);
	ssize_t result = write(data.data(), data.size());
	ASSERT_GT(result, 0);
	// Chunks of 256 start at 0, 256, 512 and 768, and the bad byte at 900 lies in the fourth, so
	// 768 bytes are sent. The test allows any count up to 900 to stay independent of the chunk
	// size.
	ASSERT_LE(result, static_cast<ssize_t>(kBadAt));
	EXPECT_EQ(sent(), Bytes(data.begin(), data.begin() + result));
}

TEST_P(SerialPortTest, WriteWithoutMemorySendsNothing)
{
	configure();
	qv_sim_inject_fault(QV_SIM_FAULT_KMALLOC);
	EXPECT_EQ(write("ab", 2), -ENOMEM);
	EXPECT_TRUE(sent().empty());
	EXPECT_EQ(write("ab", 2), 2);
}

TEST_P(SerialPortTest, EveryRegisterAccessHoldsTheLockWithInterruptsSaved)
{
	configure();
	ioctl(kResetFifo0);
	receive({'r'});
	u8 buf[1];
	ASSERT_EQ(read(buf, 1), 1);
	ASSERT_EQ(write("w", 1), 1);
	// Makes sure the port was really used, because a run without accesses would have no violations
	// either. The calls above make eight: two settings, one reset, three for the read and two for
	// the write.
	EXPECT_GT(qv_sim_uart_accesses(port_.window), 5u);
	EXPECT_EQ(qv_sim_violation_count(), 0u);
}

// ---- readers and writers of all openers take turns ----

TEST_P(SerialPortTest, WriterWaitsWhileAReaderPollsButIoctlsDoNot)
{
	configure();
	ssize_t readResult = 0, writeResult = 0;
	Bytes got(4);
	std::thread reader([&] { readResult = read(got.data(), got.size()); });
	// A tick can only come from the reader's sleep, so from here on it holds the semaphore and the
	// writer has to queue behind it.
	ASSERT_TRUE(eventually([] { return qv_sim_ticks() > 0; }));
	std::thread writer([&] { writeResult = write("xyz", 3); });
	ASSERT_TRUE(eventually([] { return qv_sim_semaphore_waiters() == 1; }));

	// Ioctls do not take the semaphore, so this returns while the reader is still waiting for
	// data.
	EXPECT_EQ(ioctl(kResetFifo1), 0);
	EXPECT_EQ(qv_sim_uart_fifo_reset(port_.window), 1u << 1);
	EXPECT_TRUE(sent().empty());

	receive({'1', '2', '3', '4'});
	reader.join();
	writer.join();
	EXPECT_EQ(readResult, 4);
	EXPECT_EQ(got, (Bytes{'1', '2', '3', '4'}));
	EXPECT_EQ(writeResult, 3);
	EXPECT_EQ(sent(), (Bytes{'x', 'y', 'z'}));
}

TEST_P(SerialPortTest, ReaderWaitsWhileAWriterPolls)
{
	// There is room for one byte and nothing drains: 's' goes in, and the writer then waits with
	// 't' while it holds the port.
	qv_sim_uart_configure(port_.window, 16, 1, 0);
	configure();
	receive({'k'});
	ssize_t readResult = 0, writeResult = 0;
	u8 got = 0;
	std::thread writer([&] { writeResult = write("st", 2); });
	ASSERT_TRUE(eventually([] { return qv_sim_ticks() > 0; }));
	std::thread reader([&] { readResult = read(&got, 1); });
	ASSERT_TRUE(eventually([] { return qv_sim_semaphore_waiters() == 1; }));

	EXPECT_EQ(qv_sim_uart_rx_pending(port_.window), 1u);

	// Lets the FIFO drain one byte per tick, so the writer can finish and hand the port to the
	// reader.
	qv_sim_uart_configure(port_.window, 16, 1, 1);
	writer.join();
	reader.join();
	EXPECT_EQ(writeResult, 2);
	EXPECT_EQ(readResult, 1);
	EXPECT_EQ(got, 'k');
}

TEST_P(SerialPortTest, SignalEndsTheWaitForTheOtherCaller)
{
	configure();
	ssize_t readResult = 0, writeResult = 0;
	std::atomic<qv_sim_task *> writerTask{nullptr};
	u8 got = 0;
	std::thread reader([&] { readResult = read(&got, 1); });
	ASSERT_TRUE(eventually([] { return qv_sim_ticks() > 0; }));
	std::thread writer([&] {
		// Stored before the write starts, so once a waiter is counted the main thread can rely on
		// the pointer being set.
		writerTask = qv_sim_current_task();
		writeResult = write("w", 1);
	});
	ASSERT_TRUE(eventually([] { return qv_sim_semaphore_waiters() == 1; }));

	qv_sim_send_signal(writerTask);
	writer.join();
	EXPECT_EQ(writeResult, -ERESTARTSYS);

	// The signal was for the writer alone; the reader still holds the port and completes normally.
	receive({'g'});
	reader.join();
	EXPECT_EQ(readResult, 1);
	EXPECT_TRUE(sent().empty());
}

}  // namespace
