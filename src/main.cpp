#include "app/data/QueryBuilder.h"
#include "host/NativeHost.h"

#include <QLabel>

int main(int argc, char *argv[])
{
    const int code = NativeHost::run(argc, argv, [](HostBridge &) -> QWidget * {
        // The page opens its database itself; a failure here fails the start.
        QueryBuilder::open();
        auto *page = new QLabel(QStringLiteral("quvenda"));
        page->setAlignment(Qt::AlignCenter);
        return page;
    });
    QueryBuilder::close();
    return code;
}
