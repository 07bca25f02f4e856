// A host session for the vectorising tests: the shell's session (a new drawing, the prompt
// tables, scripted answers) with the settings at their defaults, and the drawing's entities read
// back by type.
#pragma once

#include <string>
#include <vector>

#include "shell/settings.h"
#include "shell/shell_fixture.h"

namespace vectorize_test {

// One entity's data list, released with the object.
class Entity {
public:
    explicit Entity(const ads_name name) : list_(acdbEntGet(name)) {}
    ~Entity() { acutRelRb(list_); }
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    Entity(Entity&& other) noexcept : list_(other.list_) { other.list_ = nullptr; }

    const resbuf* Group(int16_t code) const {
        for (const resbuf* rb = list_; rb; rb = rb->rbnext)
            if (rb->restype == code) return rb;
        return nullptr;
    }
    std::wstring Text(int16_t code) const {
        const resbuf* group = Group(code);
        return group && group->resval.rstring ? group->resval.rstring : L"";
    }
    std::wstring Type() const { return Text(0); }
    double X(int16_t code) const { return Group(code)->resval.rpoint[0]; }
    double Y(int16_t code) const { return Group(code)->resval.rpoint[1]; }
    double Real(int16_t code) const { return Group(code)->resval.rreal; }

private:
    resbuf* list_;
};

// The main entities of the drawing (not erased) of one type, in drawing order.
inline std::vector<Entity> EntitiesOfType(const wchar_t* type) {
    std::vector<Entity> found;
    resbuf* filter = acutBuildList(RTDXF0, type, 0);
    ads_name set;
    if (acedSSGet(L"X", nullptr, nullptr, filter, set) == RTNORM) {
        int32_t length = 0;
        acedSSLength(set, &length);
        for (int32_t i = 0; i < length; ++i) {
            ads_name name;
            if (acedSSName(set, i, name) == RTNORM) found.emplace_back(name);
        }
        acedSSFree(set);
    }
    acutRelRb(filter);
    return found;
}

// The vertices of an old-style polyline: the VERTEX entities after it up to its SEQEND.
inline std::vector<AcGePoint3d> PolylineVertices(const wchar_t* type, size_t index) {
    std::vector<AcGePoint3d> vertices;
    resbuf* filter = acutBuildList(RTDXF0, type, 0);
    ads_name set, name;
    if (acedSSGet(L"X", nullptr, nullptr, filter, set) == RTNORM &&
        acedSSName(set, static_cast<int32_t>(index), name) == RTNORM) {
        ads_name next;
        while (acdbEntNext(name, next) == RTNORM) {
            const Entity vertex(next);
            if (vertex.Type() != L"VERTEX") break;
            vertices.emplace_back(vertex.X(10), vertex.Y(10), 0.0);
            ads_name_set(next, name);
        }
        acedSSFree(set);
    }
    acutRelRb(filter);
    return vertices;
}

class Session : public shell_test::ShellSession {
protected:
    void SetUp() override {
        ShellSession::SetUp();
        SetConfigurationDefaults(CurrentSettings());
    }
    // Draws a line through the host's command.
    void DrawLine(double x1, double y1, double x2, double y2) {
        const ads_point a = {x1, y1, 0}, b = {x2, y2, 0};
        acedCommand(RTSTR, L"_LINE", RTPOINT, a, RTPOINT, b, RTSTR, L"", 0);
    }
};

}  // namespace vectorize_test
