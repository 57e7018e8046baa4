#pragma once
#include <cstdint>
#include <string>

struct Engine;

// The message boxes live with the device layers, the first to need them, so that nothing
// below the shell has to reach up to report a failure.

// The caption of the main window and of every message box.
inline constexpr const char* kCaption = "Orvane v2.4.2";

// A warning box with the system's caption (owned by the main window once it exists).
void ShowMessage(Engine& e, const std::string& utf8Text);
// The device layers' failure report: switches the display back to the desktop surface,
// then shows only the text; `where` names the failing operation and is not shown.
int ShowError(Engine& e, const char* where, const std::string& utf8Text);
// What a failure report appends to name the device's error: ":code:" and the code in
// upper-case hexadecimal.
std::string ErrorCodeText(uint32_t code);
// The Yes/No question; true for Yes.
bool AskYesNo(Engine& e, const std::string& utf8Text);
