// Owners of what the rasteriser borrows from the host: a result-buffer list it must release and
// a database object it opened and must close.
#pragma once

#include <memory>

#include "platform/cad/database.h"
#include "platform/cad/database_resbuf.h"

struct GroupListReleaser {
    void operator()(resbuf* list) const {
        if (list) acutRelRb(list);
    }
};
using GroupList = std::unique_ptr<resbuf, GroupListReleaser>;

struct OpenObjectCloser {
    void operator()(AcDbObject* object) const {
        if (object) object->close();
    }
};
template <typename T>
using OpenObject = std::unique_ptr<T, OpenObjectCloser>;
