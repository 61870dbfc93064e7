#pragma once

// A server connection and prepared statements of the MariaDB client library, bound by hand:
// the bare baselines that the server build's benchmarks measure the program against.
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <mysql.h>

#include <cstring>
#include <stdexcept>
#include <vector>

// Opens a client connection to a "mysql://user:password@host:port/database" URL; null with
// the client's message in `error` when it fails.
inline MYSQL *connectServer(const QString &target, QByteArray &error)
{
    const QUrl url(target);
    MYSQL *db = mysql_init(nullptr);
    const QByteArray host = url.host().toUtf8(), user = url.userName().toUtf8(), password = url.password().toUtf8(),
                     name = url.path().mid(1).toUtf8();
    if (!mysql_real_connect(db, host.constData(), user.constData(), password.constData(), name.constData(),
                            unsigned(url.port(3306)), nullptr, 0)) {
        error = mysql_error(db);
        mysql_close(db);
        return nullptr;
    }
    return db;
}

struct ServerStatement
{
    MYSQL_STMT *statement;
    std::vector<MYSQL_BIND> params;

    ServerStatement(MYSQL *db, const char *sql)
        : statement(mysql_stmt_init(db))
    {
        if (mysql_stmt_prepare(statement, sql, std::strlen(sql)) != 0)
            throw std::runtime_error(mysql_stmt_error(statement));
        params.resize(mysql_stmt_param_count(statement));
        std::memset(params.data(), 0, params.size() * sizeof(MYSQL_BIND));
    }
    ~ServerStatement() { mysql_stmt_close(statement); }
    ServerStatement(const ServerStatement &) = delete;
    ServerStatement &operator=(const ServerStatement &) = delete;

    void integer(int n, long long *value)
    {
        params[n].buffer_type = MYSQL_TYPE_LONGLONG;
        params[n].buffer = value;
    }
    void real(int n, double *value)
    {
        params[n].buffer_type = MYSQL_TYPE_DOUBLE;
        params[n].buffer = value;
    }
    void text(int n, const char *value, unsigned long *length)
    {
        params[n].buffer_type = MYSQL_TYPE_STRING;
        params[n].buffer = const_cast<char *>(value);
        params[n].buffer_length = *length;
        params[n].length = length;
    }
    void run()
    {
        if ((!params.empty() && mysql_stmt_bind_param(statement, params.data()) != 0) ||
            mysql_stmt_execute(statement) != 0)
            throw std::runtime_error(mysql_stmt_error(statement));
    }
    // Runs a query whose rows have `count` DOUBLE (or integer, read as DOUBLE) columns and
    // hands each row's values to `row`; returns the last row's values.
    template <class Row>
    std::vector<double> fetchEach(int count, Row &&row)
    {
        run();
        std::vector<double> values(count);
        std::vector<MYSQL_BIND> result(count);
        std::vector<my_bool> nulls(count);
        std::memset(result.data(), 0, count * sizeof(MYSQL_BIND));
        for (int i = 0; i < count; ++i) {
            result[i].buffer_type = MYSQL_TYPE_DOUBLE;
            result[i].buffer = &values[i];
            result[i].is_null = &nulls[i];
        }
        mysql_stmt_bind_result(statement, result.data());
        mysql_stmt_store_result(statement);
        std::vector<double> last(count);
        while (mysql_stmt_fetch(statement) == 0) {
            for (int i = 0; i < count; ++i)
                last[i] = nulls[i] ? 0 : values[i];
            row(last);
        }
        mysql_stmt_free_result(statement);
        return last;
    }
    std::vector<double> fetch(int count)
    {
        return fetchEach(count, [](const std::vector<double> &) {});
    }
};
