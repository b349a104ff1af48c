// What the engine stand-in does for the plug-in slots and the function lists:
// a deleted plug-in leaving its slot, and the console commands that install
// and start plug-ins and change the lists.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "Engine.h"

namespace qvengine {

// Called once the engine has answered a command of the record: a plug-in
// deleted with success leaves its slot empty.
void commandAnswered(Engine& engine, uint16_t kind, int channel, const CommandBlockLayout& block, int16_t result);

// The name of the plug-in whose own menu has this id (30 + slot), while the
// plug-in is ready; nothing otherwise.
std::optional<std::string> readyPluginName(const Engine& engine, int menuId);

// "plugin ..." and "function ..." at the console: nothing when the words are
// no such command, else the empty string on success or why not.
std::optional<std::string> switcherCommand(Engine& engine, std::span<const std::string> words);

extern const char* const kSwitcherHelp;

}  // namespace qvengine
