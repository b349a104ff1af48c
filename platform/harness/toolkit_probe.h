// Test access to the toolkit: what the widgets, dialogs and drawings show,
// and the operator's actions, sent as the engine would send them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "QvtkDialog.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "QvtkScreen.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"

namespace qvtk::probe {

// ---- reading ----
std::optional<int> value(const QvtkSubmenu& menu, int pos);
std::optional<std::string> text(const QvtkSubmenu& menu, int pos);  // as shown
// The widget's initial value; for a list box its item (nullopt for other
// widgets and for a position past the items).
std::optional<int> initialValue(const QvtkSubmenu& menu, int pos);
std::optional<std::string> initialItem(const QvtkSubmenu& menu, int pos);
// The position of the widget with that caption (nullopt when none has it).
std::optional<int> positionOf(const QvtkSubmenu& menu, const std::string& caption);
bool enabled(const QvtkSubmenu& menu, int pos);
std::vector<std::string> items(const QvtkListBox& list);
const QvtkSubmenu* focusedMenu(const QvtkPage& page);
int selectedPosition(const QvtkSubmenu& menu);
bool confirmPending(const QvtkSubmenu& menu);
// The dialog on screen over the page, if any.
const QvtkDialog* shownDialog(const QvtkPage& page);
std::string dialogText(const QvtkPage& page);
int dialogStyle(const QvtkPage& page);  // 0 when none
// Runs the drawing's paint() and returns what it drew.
const std::vector<QvtkPaintCall>& paintCalls(QvtkOwnerDraw& draw);
const std::string& screenText();
const std::string& screenSvg();

// ---- the operator ----
void openPage(QvtkPage& page);
void closePage(QvtkPage& page);
void functionKey(QvtkPage& page, int key);             // 1..5 for F1..F5
void turn(QvtkPage& page, int encoder, int steps);      // encoders 1..3
// Focuses the submenu with F1/F2; false when it is not on the page.
bool focus(QvtkPage& page, const QvtkSubmenu& menu);
// Focuses, selects pos with encoder 1 and turns encoder 2 by steps.
bool change(QvtkPage& page, const QvtkSubmenu& menu, int pos, int steps);
// Focuses, selects pos and presses F3.
bool press(QvtkPage& page, const QvtkSubmenu& menu, int pos);
// F4 (answer 1) or F5 (answer 2).
void answerDialog(QvtkPage& page, int answer);
void answerConfirmation(QvtkPage& page, bool ok);

}  // namespace qvtk::probe
