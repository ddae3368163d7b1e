#pragma once

#include <QSignalBlocker>
#include <span>

#include "editor/menu_names.h"
#include "ui_common/settings.h"

// The options that are menu check marks, each with the setting it shows: one
// table for setting the marks at start-up and for storing a mark the user
// flips. What an option does beyond its stored value is wired apart.
namespace korvex {

struct OptionMark {
  const char* action;  // a menu:: name
  bool Settings::*setting;
};

inline constexpr OptionMark kOptionMarks[] = {
    {menu::kAlwaysOnTop, &Settings::always_on_top},
    {menu::kMinimizeToTray, &Settings::minimize_to_tray},
    {menu::kRememberSize, &Settings::remember_size},
    {menu::kDiscardChanges, &Settings::discard_changes},
    {menu::kShowRecentFiles, &Settings::show_recent_files},
    {menu::kLineNumbers, &Settings::line_numbers},
    {menu::kInlineHelp, &Settings::inline_help},
    {menu::kLiveCheck, &Settings::live_check},
    {menu::kMenuBar, &Settings::menu_bar},
    {menu::kStatusBar, &Settings::status_bar},
    {menu::kSidebar, &Settings::sidebar},
    {menu::kAutoCheck, &Settings::auto_update_check},
};

// Puts every mark in step with the settings without firing the marks' toggles.
template <typename FindAction>
void ShowOptionMarks(const Settings& settings, FindAction&& action) {
  for (const OptionMark& mark : kOptionMarks) {
    auto* item = action(mark.action);
    const QSignalBlocker block(item);
    item->setChecked(settings.*mark.setting);
  }
}

}  // namespace korvex
