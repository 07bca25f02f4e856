// System variables as commands see them through acedGetVar and acedSetVar. The editor keeps the
// session's own (CMDDIA and FILEDIA, both 0 at start, so that commands ask on the command line;
// CMDECHO, OSMODE, APERTURE, PICKBOX, LIMCHECK...) and the read-only ones that describe the session
// (ACADVER, DWGNAME, DWGPREFIX, WRITESTAT, VIEWSIZE, LASTPOINT, DBMOD...); every other name is a
// header variable of the working drawing. Names are matched ignoring case. A value set keeps the
// variable's type: a number is converted to a short or real variable, a text only fits a text
// variable. Setting tells the editor reactors before and after.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cad/database.h"
#include "platform/cad/database_resbuf.h"

// Fills `result` with the value (RTNORM), or RTERROR for an unknown name. A text value is the
// caller's to free (acutDelString), as is a list put in the buffer's chain.
int acedGetVar(const ACHAR* name, resbuf* result);
// RTNORM, or RTERROR for an unknown or read-only name or a value of the wrong kind.
int acedSetVar(const ACHAR* name, const resbuf* value);
// Frees a text the host handed out, and clears the pointer.
void acutDelString(ACHAR*& text);

namespace zun::cad {

// A session variable's value as a short, or `fallback` when it has none of that kind.
int32_t SysvarInt(std::wstring_view name, int32_t fallback);
// Sets a variable from a typed text (the SETVAR command); an empty text means no change. False
// with the reason in `why`.
bool SetSysvarFromText(std::wstring_view name, std::string_view text, std::wstring& why);
// The value of a variable as SETVAR shows it ("0", "2.5000", "\"text\"", "1.0000,2.0000").
bool SysvarText(std::wstring_view name, std::wstring& text);
// Every variable the session knows by itself, sorted, for "SETVAR ?".
std::vector<std::wstring> SessionSysvarNames();

}  // namespace zun::cad
