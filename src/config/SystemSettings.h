#pragma once
// The choices of the system settings dialog and how they are stored:
// [System] Autorun / Clocktype / Closetype / WebPanels and [Music] Repeat ("0" is the
// first choice), the in-memory flags, and the start-with-login entry.
#include "config/MainConfig.h"

struct TSystemChoices {
    bool autorun = false;    // 开机自动启动
    bool chime = true;       // 整点报时
    bool closeExits = true;  // 关闭程序 (else 最小化程序)
    bool repeatSound = true; // 提醒声音重复直到处理
    bool webPanels = true;   // 显示网页面板
    bool operator==(const TSystemChoices &) const = default;
};

namespace SystemSettings {

// The choices the dialog shows when it is created: the flags read at start-up.
TSystemChoices FromVars(const TMainVars &vars);
// "恢复默认": start with login, announce the hour, close minimises, repeat the sound,
// web panels shown.
TSystemChoices Defaults();
// "确定": writes the keys in order, sets or removes the login entry, and updates
// ChimeOn, CloseExits, RepeatSound (the next reminder follows it) and ShowWebPanels.
// AutorunOn keeps its start-up value. A login entry that cannot
// be written is skipped silently; the key is written all the same.
// When a key cannot be written, the keys already written get their old values back (as
// far as they can), the flags and the login entry stay as they were, and the failure is
// returned.
TWriteResult Store(TMainVars &vars, const TSystemChoices &choices);

} // namespace SystemSettings
