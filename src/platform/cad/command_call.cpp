// Running host commands from code; see command_call.h.
#include "platform/cad/command_call.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/cad/editor_core.h"
#include "platform/cad/editor_text.h"

namespace zun::cad {

namespace {

struct ReleaseList {
    void operator()(resbuf* list) const { acutRelRb(list); }
};

std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// An entity's answer: its handle after "#".
std::string EntityAnswer(const int64_t name[2]) {
    AcDbObjectId id;
    if (acdbGetObjectId(id, name) != Acad::eOk || id.isNull()) return "#0";
    return "#" + id.handle().hex();
}

// Turns the list into answers; false for a value of an unknown type.
bool ToAnswers(const resbuf* list, std::vector<Answer>& answers) {
    for (const resbuf* item = list; item; item = item->rbnext) {
        Answer answer;
        answer.kind = Answer::Kind::kText;
        switch (item->restype) {
            case RTSTR:
                answer.text = Utf8FromWide(item->resval.rstring ? item->resval.rstring : L"");
                if (answer.text.empty()) answer.kind = Answer::Kind::kEnter;
                break;
            case RTREAL:
            case RTANG:
            case RTORINT:
                answer.text = Number(item->resval.rreal);
                break;
            case RTSHORT:
                answer.text = std::to_string(item->resval.rint);
                break;
            case RTLONG:
                answer.text = std::to_string(item->resval.rlong);
                break;
            case RTPOINT:
                answer.text = Number(item->resval.rpoint[0]) + "," + Number(item->resval.rpoint[1]);
                break;
            case RT3DPOINT:
                answer.text = Number(item->resval.rpoint[0]) + "," +
                              Number(item->resval.rpoint[1]) + "," + Number(item->resval.rpoint[2]);
                break;
            case RTENAME:
                answer.text = EntityAnswer(item->resval.rlname);
                break;
            case RTPICKS: {
                AcDbObjectIdArray ids;
                if (!SelectionSetIds(item->resval.rlname, ids)) return false;
                for (const AcDbObjectId& id : ids) {
                    Answer pick;
                    pick.kind = Answer::Kind::kText;
                    pick.text = "#" + id.handle().hex();
                    answers.push_back(pick);
                }
                continue;
            }
            case RTNONE:
                return true;
            default:
                return false;
        }
        answers.push_back(std::move(answer));
    }
    return true;
}

int RunList(const resbuf* list) {
    std::vector<Answer> answers;
    if (!ToAnswers(list, answers) || answers.empty() || answers.front().kind != Answer::Kind::kText)
        return RTERROR;
    Editor& editor = TheEditor();
    const std::wstring name = WideFromUtf8(answers.front().text);
    answers.erase(answers.begin());
    ListSource source(std::move(answers));
    editor.Input().Push(&source);
    const bool ran = editor.RunCommand(name, false, true);
    editor.Input().Pop();
    if (!ran) return RTERROR;
    return editor.LastCommandOutcome();
}

// Builds a list from the (type, value) pairs of a variable argument list.
resbuf* BuildFromArguments(int type, va_list arguments) {
    resbuf* head = nullptr;
    resbuf** tail = &head;
    while (type != 0 && type != RTNONE) {
        resbuf* item = acutNewRb(type);
        if (!item) break;
        switch (type) {
            case RTSTR: {
                const ACHAR* text = va_arg(arguments, const ACHAR*);
                acutRelRb(item);
                item = acutBuildList(RTSTR, text ? text : L"", 0);
                break;
            }
            case RTREAL:
            case RTANG:
            case RTORINT:
                item->resval.rreal = va_arg(arguments, double);
                break;
            case RTSHORT:
                item->resval.rint = static_cast<int16_t>(va_arg(arguments, int));
                break;
            case RTLONG:
                item->resval.rlong = va_arg(arguments, int32_t);
                break;
            case RTPOINT:
            case RT3DPOINT: {
                const double* point = va_arg(arguments, const double*);
                for (int i = 0; i < 3; ++i) item->resval.rpoint[i] = point ? point[i] : 0;
                break;
            }
            case RTENAME:
            case RTPICKS: {
                const int64_t* name = va_arg(arguments, const int64_t*);
                item->resval.rlname[0] = name ? name[0] : 0;
                item->resval.rlname[1] = name ? name[1] : 0;
                break;
            }
            default:
                acutRelRb(item);
                acutRelRb(head);
                return nullptr;
        }
        *tail = item;
        tail = &item->rbnext;
        type = va_arg(arguments, int);
    }
    return head;
}

}  // namespace

}  // namespace zun::cad

int acedCommand(int type, ...) {
    if (type == 0 || type == RTNONE) return RTNORM;  // nothing to run
    va_list arguments;
    va_start(arguments, type);
    std::unique_ptr<resbuf, zun::cad::ReleaseList> list(
        zun::cad::BuildFromArguments(type, arguments));
    va_end(arguments);
    if (!list) return RTERROR;
    return zun::cad::RunList(list.get());
}
