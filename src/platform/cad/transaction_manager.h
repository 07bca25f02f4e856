// The host's transaction manager, as far as a command that creates entities needs it: a
// transaction started before the entities are made is ended to keep them or aborted to take back
// every object created in the working database since it started. Transactions nest; aborting an
// inner one takes back only what was made inside it. Changes to objects that existed before are
// not recorded and stay.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/cad/database.h"

class AcTransactionManager {
public:
    Acad::ErrorStatus startTransaction();
    Acad::ErrorStatus endTransaction();
    Acad::ErrorStatus abortTransaction();
    int32_t numActiveTransactions() const { return static_cast<int32_t>(open_.size()); }

private:
    struct Mark {
        AcDbDatabase* database = nullptr;
        size_t slots = 0;  // slots the database held when the transaction started
    };
    std::vector<Mark> open_;
};

AcTransactionManager* acTransactionManagerPtr();
