// LISP-callable functions; see lisp_functions.h.
#include "platform/cad/lisp_functions.h"

#include <cstdlib>
#include <cwchar>
#include <map>
#include <memory>
#include <vector>

#include "platform/cad/database_resbuf.h"
#include "platform/cad/editor_core.h"
#include "platform/cad/editor_reactor.h"
#include "platform/cad/editor_text.h"
#include "platform/cad/module_loader.h"

namespace zun::cad {

namespace {

struct Definition {
    void* module = nullptr;  // the module whose message handler defined it
    int32_t code = 0;
};

// One call in progress (calls may nest: a function may call another).
struct Call {
    int32_t code = 0;
    resbuf* arguments = nullptr;
    resbuf* result = nullptr;
    bool isVoid = true;
};

struct ReleaseList {
    void operator()(resbuf* list) const { acutRelRb(list); }
};
using ListPointer = std::unique_ptr<resbuf, ReleaseList>;

struct LispState {
    std::map<std::wstring, Definition> functions;  // by upper-case name
    std::map<std::pair<void*, int32_t>, int (*)()> handlers;
    std::vector<Call> calls;
};

LispState& Lisp() {
    static LispState state;
    return state;
}

void SetResult(resbuf* result, bool isVoid) {
    LispState& lisp = Lisp();
    if (lisp.calls.empty()) {
        acutRelRb(result);
        return;
    }
    Call& call = lisp.calls.back();
    acutRelRb(call.result);
    call.result = result;
    call.isVoid = isVoid;
}

// Reads the arguments of "(name a b ...)": integers, reals, "strings", nil, T.
bool ParseCall(std::string_view text, std::wstring& name, ListPointer& arguments) {
    text = TrimBlanks(text);
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') return false;
    text = TrimBlanks(text.substr(1, text.size() - 2));
    std::vector<std::string> tokens;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        if (text[i] == '"') {
            std::string token = "\"";
            ++i;
            while (i < text.size() && text[i] != '"') {
                if (text[i] == '\\' && i + 1 < text.size()) ++i;
                token += text[i++];
            }
            if (i >= text.size()) return false;
            ++i;
            tokens.push_back(token);
            continue;
        }
        const auto end = text.find_first_of(" \t", i);
        tokens.emplace_back(text.substr(i, end == std::string_view::npos ? end : end - i));
        i = end == std::string_view::npos ? text.size() : end;
    }
    if (tokens.empty() || tokens.front().front() == '"') return false;
    name = WideFromUtf8(tokens.front());
    resbuf* head = nullptr;
    resbuf** tail = &head;
    for (std::size_t k = 1; k < tokens.size(); ++k) {
        const std::string& token = tokens[k];
        resbuf* item = nullptr;
        if (token.front() == '"') {
            item = acutBuildList(RTSTR, WideFromUtf8(token.substr(1)).c_str(), 0);
        } else if (AsciiUpper(token) == "NIL") {
            item = acutBuildList(RTNIL, 0);
        } else if (AsciiUpper(token) == "T") {
            item = acutBuildList(RTT, 0);
        } else {
            char* end = nullptr;
            const int64_t integer = std::strtoll(token.c_str(), &end, 10);
            if (*end == '\0' && integer >= INT32_MIN && integer <= INT32_MAX) {
                item = integer >= INT16_MIN && integer <= INT16_MAX
                           ? acutBuildList(RTSHORT, static_cast<int>(integer), 0)
                           : acutBuildList(RTLONG, static_cast<int>(integer), 0);
            } else {
                const double real = std::strtod(token.c_str(), &end);
                if (*end != '\0') {
                    acutRelRb(head);
                    return false;
                }
                item = acutBuildList(RTREAL, real, 0);
            }
        }
        if (!item) {
            acutRelRb(head);
            return false;
        }
        *tail = item;
        tail = &item->rbnext;
    }
    arguments.reset(head);
    return true;
}

std::string RealText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", value);
    std::string out = text;
    if (out.find_first_of(".eEn") == std::string::npos) out += ".0";
    return out;
}

// Calls a defined function; false when it is not defined.
bool Invoke(const std::wstring& name, resbuf* arguments, ListPointer& result, bool& isVoid) {
    LispState& lisp = Lisp();
    const auto found = lisp.functions.find(AsciiUpper(std::wstring_view(name)));
    if (found == lisp.functions.end()) return false;
    const Definition definition = found->second;
    lisp.calls.push_back({definition.code, arguments, nullptr, true});
    const auto handler = lisp.handlers.find({definition.module, definition.code});
    if (handler != lisp.handlers.end()) {
        ModuleLoader::SendingScope scope(definition.module);
        handler->second();
    } else if (LoadedModule* module = Modules().Find(definition.module)) {
        module->Send(AcRx::kInvSubrMsg);
    }
    Call call = lisp.calls.back();
    lisp.calls.pop_back();
    result.reset(call.result);
    isVoid = call.isVoid;
    return true;
}

}  // namespace

std::string LispResultText(const resbuf* result, bool isVoid) {
    if (!result) return isVoid ? "" : "nil";
    std::string text;
    const bool list = result->rbnext != nullptr;
    for (const resbuf* item = result; item; item = item->rbnext) {
        if (!text.empty() && text.back() != '(') text += ' ';
        switch (item->restype) {
            case RTSHORT:
                text += std::to_string(item->resval.rint);
                break;
            case RTLONG:
                text += std::to_string(item->resval.rlong);
                break;
            case RTREAL:
            case RTANG:
            case RTORINT:
                text += RealText(item->resval.rreal);
                break;
            case RTSTR:
                text +=
                    "\"" + Utf8FromWide(item->resval.rstring ? item->resval.rstring : L"") + "\"";
                break;
            case RTPOINT:
            case RT3DPOINT:
                text += "(" + RealText(item->resval.rpoint[0]) + " " +
                        RealText(item->resval.rpoint[1]) + " " + RealText(item->resval.rpoint[2]) +
                        ")";
                break;
            case RTENAME:
                text += "<Entity name>";
                break;
            case RTNIL:
                text += "nil";
                break;
            case RTT:
                text += "T";
                break;
            case RTLB:
                text += "(";
                break;
            case RTLE:
                text += ")";
                break;
            case RTDOTE:
                text += ")";
                break;
            default:
                text += "<" + std::to_string(item->restype) + ">";
                break;
        }
    }
    return list && result->restype != RTLB ? "(" + text + ")" : text;
}

bool CallLispExpression(std::string_view expression) {
    Editor& editor = TheEditor();
    std::wstring name;
    ListPointer arguments;
    if (!ParseCall(expression, name, arguments)) {
        if (editor.Interactive())
            editor.PrintLine("; error: cannot read the expression");
        else
            editor.Stop("cannot read the expression " + std::string(expression));
        return false;
    }
    const std::wstring line = WideFromUtf8(expression);
    acedEditor->notify([&](AcEditorReactor& r) { r.lispWillStart(line.c_str()); });
    ListPointer result;
    bool isVoid = true;
    if (!Invoke(name, arguments.get(), result, isVoid)) {
        acedEditor->notify([](AcEditorReactor& r) { r.lispCancelled(); });
        if (editor.Interactive())
            editor.PrintLine(L"; error: no function definition: " + AsciiUpper(name));
        else
            editor.Stop("no function definition: " + Utf8FromWide(AsciiUpper(name)));
        return false;
    }
    acedEditor->notify([](AcEditorReactor& r) { r.lispEnded(); });
    const std::string shown = LispResultText(result.get(), isVoid);
    if (!shown.empty()) editor.PrintLine(shown);
    return true;
}

bool CallLispCommand(std::wstring_view commandName) {
    const std::wstring name = L"C:" + std::wstring(commandName);
    if (Lisp().functions.count(AsciiUpper(std::wstring_view(name))) == 0) return false;
    ListPointer result;
    bool isVoid = true;
    return Invoke(name, nullptr, result, isVoid);
}

void UndefineModuleFunctions(void* applicationId) {
    LispState& lisp = Lisp();
    for (auto it = lisp.functions.begin(); it != lisp.functions.end();)
        it = it->second.module == applicationId ? lisp.functions.erase(it) : std::next(it);
    for (auto it = lisp.handlers.begin(); it != lisp.handlers.end();)
        it = it->first.first == applicationId ? lisp.handlers.erase(it) : std::next(it);
}

}  // namespace zun::cad

using zun::cad::Lisp;

int acedDefun(const ACHAR* name, int32_t functionCode) {
    if (!name || !*name || functionCode < 0) return RTERROR;
    Lisp().functions[zun::cad::AsciiUpper(std::wstring_view(name))] = {
        zun::cad::Modules().Sending(), functionCode};
    return RTNORM;
}

int acedRegFunc(int (*handler)(), int32_t functionCode) {
    if (functionCode < 0) return RTERROR;
    auto& handlers = Lisp().handlers;
    const std::pair<void*, int32_t> key{zun::cad::Modules().Sending(), functionCode};
    if (handler)
        handlers[key] = handler;
    else
        handlers.erase(key);
    return RTNORM;
}

int acedGetFunCode() {
    return Lisp().calls.empty() ? RTERROR : Lisp().calls.back().code;
}

resbuf* acedGetArgs() {
    return Lisp().calls.empty() ? nullptr : Lisp().calls.back().arguments;
}

int acedRetVoid() {
    zun::cad::SetResult(nullptr, true);
    return RTNORM;
}

int acedRetNil() {
    zun::cad::SetResult(nullptr, false);
    return RTNORM;
}

int acedRetInt(int value) {
    resbuf* result = value >= INT16_MIN && value <= INT16_MAX ? acutBuildList(RTSHORT, value, 0)
                                                              : acutBuildList(RTLONG, value, 0);
    zun::cad::SetResult(result, false);
    return RTNORM;
}
