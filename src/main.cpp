#include "app/data/QueryBuilder.h"
#include "app/printing/ui/BluetoothRoute.h"
#include "app/printing/ui/PrintDialogRoute.h"
#include "app/shell/ui/root/PageRoot.h"
#include "host/start/NativeHost.h"

int main(int argc, char *argv[])
{
    PrintDialogRoute::install();
    BluetoothRoute::install();
    // The host knows nothing of the application: it shows whatever page the factory builds.
    const int code = NativeHost::run(argc, argv, [](HostBridge &) -> QWidget * { return new PageRoot; });
    QueryBuilder::close();
    return code;
}
