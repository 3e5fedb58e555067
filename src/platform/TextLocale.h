#pragma once
// Qt reads and writes every 8-bit text as UTF-8, but Xlib writes the window titles that
// older taskbars read (WM_NAME) in the C library's character set. When the desktop names
// a language that is not installed (LANG=zh_CN.UTF-8 on a bare machine), that set stays
// plain ASCII and each Chinese title turns into mojibake there. Called once the
// application object exists (it sets the C library's locale from the environment).

// Leaves a UTF-8 character set alone; otherwise switches LC_CTYPE to C.UTF-8 where the
// system has it. Returns whether the character set is UTF-8 afterwards. No-op on Windows.
bool UseUtf8CharacterSet();
