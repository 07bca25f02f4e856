// The small geometry kit the drawing database speaks: points, vectors, 4x4 transforms, extents
// and the growable array that the host's interfaces pass lists in. Coordinates are doubles in
// drawing units, angles radians counter-clockwise from the x axis.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <vector>

// A growable array with the host's names; also usable as a standard container.
template <typename T>
class AcArray {
public:
    AcArray() = default;
    AcArray(std::initializer_list<T> items) : items_(items) {}
    explicit AcArray(int32_t reserve) { items_.reserve(static_cast<size_t>(std::max(reserve, 0))); }

    int32_t length() const { return static_cast<int32_t>(items_.size()); }
    int32_t logicalLength() const { return length(); }
    bool isEmpty() const { return items_.empty(); }
    int32_t append(const T& item) {
        items_.push_back(item);
        return length() - 1;
    }
    AcArray& removeAll() {
        items_.clear();
        return *this;
    }
    AcArray& setLogicalLength(int32_t n) {
        items_.resize(static_cast<size_t>(std::max(n, 0)));
        return *this;
    }
    AcArray& removeAt(int32_t i) {
        items_.erase(items_.begin() + i);
        return *this;
    }
    AcArray& removeLast() {
        items_.pop_back();
        return *this;
    }
    AcArray& insertAt(int32_t i, const T& item) {
        items_.insert(items_.begin() + i, item);
        return *this;
    }
    bool contains(const T& item) const { return find(item) >= 0; }
    bool find(const T& item, int32_t& index) const {
        index = find(item);
        return index >= 0;
    }
    int32_t find(const T& item) const {
        const auto it = std::find(items_.begin(), items_.end(), item);
        return it == items_.end() ? -1 : static_cast<int32_t>(it - items_.begin());
    }
    bool remove(const T& item) {
        const int32_t i = find(item);
        if (i < 0) return false;
        removeAt(i);
        return true;
    }
    T& at(int32_t i) { return items_[static_cast<size_t>(i)]; }
    const T& at(int32_t i) const { return items_[static_cast<size_t>(i)]; }
    T& operator[](int32_t i) { return at(i); }
    const T& operator[](int32_t i) const { return at(i); }
    T& first() { return items_.front(); }
    T& last() { return items_.back(); }
    const T* asArrayPtr() const { return items_.data(); }
    T* asArrayPtr() { return items_.data(); }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    bool operator==(const AcArray& other) const = default;

private:
    std::vector<T> items_;
};

// Tolerances of the geometry comparisons.
struct AcGeTol {
    double equalPoint = 1e-10;
    double equalVector = 1e-12;
};
struct AcGeContext {
    static AcGeTol gTol;
};

class AcGeVector2d;
class AcGeVector3d;
class AcGeMatrix3d;

class AcGePoint2d {
public:
    AcGePoint2d() = default;
    AcGePoint2d(double xx, double yy) : x(xx), y(yy) {}
    AcGeVector2d operator-(const AcGePoint2d& p) const;
    AcGePoint2d operator+(const AcGeVector2d& v) const;
    double distanceTo(const AcGePoint2d& p) const { return std::hypot(x - p.x, y - p.y); }
    bool isEqualTo(const AcGePoint2d& p, const AcGeTol& tol = AcGeContext::gTol) const {
        return distanceTo(p) <= tol.equalPoint;
    }
    bool operator==(const AcGePoint2d& p) const { return isEqualTo(p); }
    static const AcGePoint2d kOrigin;
    double x = 0, y = 0;
};

class AcGeVector2d {
public:
    AcGeVector2d() = default;
    AcGeVector2d(double xx, double yy) : x(xx), y(yy) {}
    double length() const { return std::hypot(x, y); }
    double angle() const;
    AcGeVector2d operator*(double s) const { return {x * s, y * s}; }
    AcGeVector2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
    AcGeVector2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
    double dotProduct(const AcGeVector2d& v) const { return x * v.x + y * v.y; }
    bool operator==(const AcGeVector2d& v) const { return x == v.x && y == v.y; }
    static const AcGeVector2d kXAxis;
    static const AcGeVector2d kYAxis;
    double x = 0, y = 0;
};

inline AcGeVector2d AcGePoint2d::operator-(const AcGePoint2d& p) const {
    return {x - p.x, y - p.y};
}
inline AcGePoint2d AcGePoint2d::operator+(const AcGeVector2d& v) const {
    return {x + v.x, y + v.y};
}

class AcGeVector3d {
public:
    AcGeVector3d() = default;
    AcGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    double length() const { return std::sqrt(x * x + y * y + z * z); }
    AcGeVector3d normal() const;
    AcGeVector3d& normalize() { return *this = normal(); }
    double dotProduct(const AcGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    AcGeVector3d crossProduct(const AcGeVector3d& v) const {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    AcGeVector3d perpVector() const;
    double angleTo(const AcGeVector3d& v) const;
    AcGeVector3d& transformBy(const AcGeMatrix3d& m);
    AcGeVector3d& rotateBy(double angle, const AcGeVector3d& axis);
    bool isZeroLength(const AcGeTol& tol = AcGeContext::gTol) const {
        return length() <= tol.equalVector;
    }
    bool isEqualTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const {
        return (*this - v).length() <= tol.equalVector;
    }
    AcGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
    AcGeVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
    AcGeVector3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    AcGeVector3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    AcGeVector3d operator-() const { return {-x, -y, -z}; }
    bool operator==(const AcGeVector3d& v) const { return x == v.x && y == v.y && z == v.z; }
    static const AcGeVector3d kXAxis;
    static const AcGeVector3d kYAxis;
    static const AcGeVector3d kZAxis;
    static const AcGeVector3d kIdentity;
    double x = 0, y = 0, z = 0;
};

class AcGePoint3d {
public:
    AcGePoint3d() = default;
    AcGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    AcGePoint3d(const AcGePoint2d& p) : x(p.x), y(p.y) {}  // NOLINT: the host converts freely
    double distanceTo(const AcGePoint3d& p) const { return (*this - p).length(); }
    AcGePoint3d& transformBy(const AcGeMatrix3d& m);
    AcGePoint2d convert2d() const { return {x, y}; }
    bool isEqualTo(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const {
        return distanceTo(p) <= tol.equalPoint;
    }
    AcGeVector3d operator-(const AcGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    AcGePoint3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    AcGePoint3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    AcGePoint3d& operator+=(const AcGeVector3d& v) { return *this = *this + v; }
    AcGeVector3d asVector() const { return {x, y, z}; }
    bool operator==(const AcGePoint3d& p) const { return x == p.x && y == p.y && z == p.z; }
    static const AcGePoint3d kOrigin;
    double x = 0, y = 0, z = 0;
};

// A 4x4 transform applied to column vectors: p' = M p, with the translation in the last column.
class AcGeMatrix3d {
public:
    AcGeMatrix3d();  // identity
    double entry[4][4];

    static const AcGeMatrix3d kIdentity;
    AcGeMatrix3d operator*(const AcGeMatrix3d& m) const;
    AcGeMatrix3d& preMultBy(const AcGeMatrix3d& m) { return *this = m * *this; }
    AcGeMatrix3d& postMultBy(const AcGeMatrix3d& m) { return *this = *this * m; }
    // The inverse; a singular matrix gives the identity and `ok` false.
    AcGeMatrix3d inverse(bool* ok = nullptr) const;
    double det() const;
    AcGeVector3d translation() const { return {entry[0][3], entry[1][3], entry[2][3]}; }
    // The common scale of a matrix that scales all axes alike (the length of the image of x).
    double scale() const;
    bool isUniScaledOrtho(const AcGeTol& tol = AcGeContext::gTol) const;
    bool isEqualTo(const AcGeMatrix3d& m, const AcGeTol& tol = AcGeContext::gTol) const;

    static AcGeMatrix3d translation(const AcGeVector3d& v);
    static AcGeMatrix3d rotation(double angle, const AcGeVector3d& axis,
                                 const AcGePoint3d& center = AcGePoint3d::kOrigin);
    static AcGeMatrix3d scaling(double factor, const AcGePoint3d& center = AcGePoint3d::kOrigin);
    // Mirror in the plane through `point` with the given normal.
    static AcGeMatrix3d mirroring(const AcGePoint3d& point, const AcGeVector3d& normal);
    // From world coordinates into the system (origin, x, y, z): its inverse maps the system's
    // coordinates into world coordinates.
    static AcGeMatrix3d worldToPlane(const AcGeVector3d& normal);
    static AcGeMatrix3d planeToWorld(const AcGeVector3d& normal);
    AcGeMatrix3d& setToAlignCoordSys(const AcGePoint3d& fromOrigin, const AcGeVector3d& fromX,
                                     const AcGeVector3d& fromY, const AcGeVector3d& fromZ,
                                     const AcGePoint3d& toOrigin, const AcGeVector3d& toX,
                                     const AcGeVector3d& toY, const AcGeVector3d& toZ);
    AcGeMatrix3d& setCoordSystem(const AcGePoint3d& origin, const AcGeVector3d& x,
                                 const AcGeVector3d& y, const AcGeVector3d& z);
    void getCoordSystem(AcGePoint3d& origin, AcGeVector3d& x, AcGeVector3d& y,
                        AcGeVector3d& z) const;
};

inline AcGePoint3d operator*(const AcGeMatrix3d& m, const AcGePoint3d& p) {
    return AcGePoint3d(p).transformBy(m);
}

using AcGePoint2dArray = AcArray<AcGePoint2d>;
using AcGePoint3dArray = AcArray<AcGePoint3d>;
using AcGeVector3dArray = AcArray<AcGeVector3d>;
using AcGeDoubleArray = AcArray<double>;

// An axis-aligned box in world coordinates; empty until a point is added.
class AcDbExtents {
public:
    AcDbExtents();
    AcDbExtents(const AcGePoint3d& min, const AcGePoint3d& max) : min_(min), max_(max) {}
    const AcGePoint3d& minPoint() const { return min_; }
    const AcGePoint3d& maxPoint() const { return max_; }
    void set(const AcGePoint3d& min, const AcGePoint3d& max) {
        min_ = min;
        max_ = max;
    }
    void addPoint(const AcGePoint3d& p);
    void addExt(const AcDbExtents& e);
    bool isEmpty() const { return min_.x > max_.x; }
    void transformBy(const AcGeMatrix3d& m);

private:
    AcGePoint3d min_, max_;
};

// Plane math for entities that live in the plane of their normal ("object coordinates"): the
// arbitrary-axis rule picks the plane's x axis from the normal alone, as the drawing file does.
namespace zun::cad {
AcGeVector3d ArbitraryXAxis(const AcGeVector3d& normal);
// Object coordinates of the plane with this normal into world coordinates, and back.
AcGeMatrix3d ObjectToWorld(const AcGeVector3d& normal);
AcGeMatrix3d WorldToObject(const AcGeVector3d& normal);
double NormalizeAngle(double radians);  // into [0, 2 pi)
constexpr double kPi = std::numbers::pi;
}  // namespace zun::cad
