#include "app/core/AppError.h"
#include "app/data/QueryBuilder.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    try {
        QueryBuilder::open();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "quvenda: could not open the database: %s\n", error.what());
        return 101;
    }
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("quvenda"));
    window.resize(800, 600);
    window.showMaximized();
    const int code = application.exec();
    QueryBuilder::close();
    return code;
}
