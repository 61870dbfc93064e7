#include "app/reports/ui/ReportsPages.h"

void registerReportsPages()
{
}
