// LISP-callable functions of modules. A module defines a function by name and number
// (acedDefun), usually on each drawing load, and either registers a handler for the number
// (acedRegFunc), which the host then calls directly, or handles the function-call message of the
// module protocol, asking acedGetFunCode which function is meant. Either way the function reads
// its arguments with acedGetArgs and sets its result with one of the acedRet* calls. The command
// line calls a function by typing "(name args...)": arguments are integers, reals, "strings",
// nil and T. A function named "C:NAME" is also run by typing NAME as a command.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cad/database.h"

int acedDefun(const ACHAR* name, int32_t functionCode);
int acedRegFunc(int (*handler)(), int32_t functionCode);
// The code of the function being called, or RTERROR outside a call.
int acedGetFunCode();
// The arguments of the call (owned by the host, valid during the call), or null.
resbuf* acedGetArgs();
int acedRetVoid();
int acedRetNil();
int acedRetInt(int value);

namespace zun::cad {

// Runs a "(name args...)" typed at the command line and prints the result. False when the
// expression cannot be read or names no function.
bool CallLispExpression(std::string_view expression);
// Runs the function "C:NAME" for a command name typed; false when there is none.
bool CallLispCommand(std::wstring_view commandName);
// The result of a call as the command line shows it ("nil", "7", "2.5", "\"text\"", "(1.0 2.0
// 0.0)").
std::string LispResultText(const resbuf* result, bool isVoid);
// Forgets every function of a module (when it unloads).
void UndefineModuleFunctions(void* applicationId);

}  // namespace zun::cad
