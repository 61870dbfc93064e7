#pragma once

#include "host/services/HostService.h"
#include "host/sql/SqlService.h"

// The database command set as a host part. Nothing is opened in advance and no schema step
// runs on the host side: the application layer loads its database itself.
class SqlHostService : public HostService
{
public:
    const char *name() const override { return "sql"; }
    SqlService &service() const { return SqlService::instance(); }
};
