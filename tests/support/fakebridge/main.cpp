// A stand-in for the WhatsApp bridge program: it answers the line protocol on its standard
// input and output, and its behaviour is read from the script file it is started with (one
// "key value" a line), so each test writes the bridge it needs:
//   browser <path>         the browser reported by "hello" and "ping" ("none" for null)
//   linked 1               the "shared" profile was linked before (starts straight to ready)
//   slow <ms>              waits that long before each response
//   exit-on <cmd>          exits without answering when asked <cmd>
//   ignore-eof 1           keeps running after its input ends
//   garbage 1              writes lines that are no protocol before the hello
//   send-error <code>      refuses every "send" with that code
//   bad-utf8 1             writes a line that is not UTF-8 after the hello
// Every request line is appended to <data-dir>/requests.jsonl, the arguments to args.txt.
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

QHash<QString, QString> config;
QString dataDir;
bool linked = false;
QString state = QStringLiteral("idle");

void writeLine(const QJsonObject &object)
{
    std::cout << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() << std::endl;
}

void appendTo(const QString &name, const QByteArray &bytes)
{
    QFile file(dataDir + QStringLiteral("/") + name);
    if (file.open(QIODevice::Append))
        file.write(bytes + '\n');
}

QJsonValue browser()
{
    const QString value = config.value(QStringLiteral("browser"), QStringLiteral("/usr/bin/chromium"));
    return value == QLatin1String("none") ? QJsonValue(QJsonValue::Null) : QJsonValue(value);
}

QJsonObject record()
{
    QJsonObject status{{"profile", "shared"}, {"state", state}, {"linked", linked}, {"info", QJsonValue::Null},
                       {"qr", QJsonValue::Null}, {"error", QJsonValue::Null}, {"loading", QJsonValue::Null}};
    if (state == QLatin1String("ready"))
        status.insert("info", QJsonObject{{"number", "201001234567"}, {"pushname", "Corner Shop"}});
    if (state == QLatin1String("qr"))
        status.insert("qr", "2@fake-bridge-link-code,AbCdEf0123456789==,xyz");
    return status;
}

void event(const QString &name, const QJsonValue &data)
{
    writeLine({{"type", "event"}, {"profile", "shared"}, {"event", name}, {"data", data}});
}

void setState(const QString &next)
{
    state = next;
    event(QStringLiteral("state"), record());
}

void respond(const QJsonValue &id, const QJsonValue &result)
{
    writeLine({{"type", "response"}, {"id", id}, {"ok", true}, {"result", result}});
}

void refuse(const QJsonValue &id, const QString &code, const QString &message)
{
    writeLine({{"type", "response"}, {"id", id}, {"ok", false}, {"error", QJsonObject{{"code", code}, {"message", message}}}});
}

void handle(const QJsonObject &request)
{
    const QJsonValue id = request.value("id");
    const QString cmd = request.value("cmd").toString();
    if (config.value(QStringLiteral("exit-on")) == cmd)
        std::exit(3);
    if (const int slow = config.value(QStringLiteral("slow")).toInt(); slow > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(slow));
    if (cmd == QLatin1String("ping")) {
        respond(id, QJsonObject{{"browser", browser()}, {"version", "fake"}});
    } else if (cmd == QLatin1String("status")) {
        respond(id, QJsonObject{{"shared", record()}});
    } else if (cmd == QLatin1String("start")) {
        if (linked) {
            state = QStringLiteral("starting");
            respond(id, record());
            event(QStringLiteral("loading"), QJsonObject{{"message", "Loading chats"}, {"percent", 40}});
            setState(QStringLiteral("ready"));
        } else if (request.value("onlyIfLinked").toBool()) {
            respond(id, record());
        } else {
            state = QStringLiteral("qr");
            respond(id, record());
            event(QStringLiteral("state"), record());
        }
    } else if (cmd == QLatin1String("stop")) {
        state = QStringLiteral("disconnected");
        respond(id, record());
    } else if (cmd == QLatin1String("logout")) {
        linked = false;
        state = QStringLiteral("idle");
        respond(id, record());
    } else if (cmd == QLatin1String("send")) {
        if (const QString code = config.value(QStringLiteral("send-error")); !code.isEmpty()) {
            refuse(id, code, QStringLiteral("refused by the fake bridge"));
            return;
        }
        QString phone = request.value("phone").toString();
        if (phone.startsWith(QLatin1Char('0')))
            phone = request.value("countryCode").toString() + phone.mid(1);
        respond(id, QJsonObject{{"phone", phone}});
    } else {
        refuse(id, QStringLiteral("unknown_cmd"), QStringLiteral("unknown command ") + cmd);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const int dataAt = int(args.indexOf(QStringLiteral("--data-dir")));
    dataDir = dataAt >= 0 && dataAt + 1 < args.size() ? args.at(dataAt + 1) : QStringLiteral(".");
    QFile script(args.value(0));
    if (script.open(QIODevice::ReadOnly)) {
        for (const QByteArray &raw : script.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            const qsizetype space = line.indexOf(QLatin1Char(' '));
            if (space > 0)
                config.insert(line.left(space), line.mid(space + 1));
        }
    }
    linked = config.value(QStringLiteral("linked")) == QLatin1String("1");
    appendTo(QStringLiteral("args.txt"), args.join(QLatin1Char('\n')).toUtf8());
    std::cerr << "fake bridge started" << std::endl;

    if (config.value(QStringLiteral("garbage")) == QLatin1String("1")) {
        std::cout << "not json" << std::endl << std::endl << "   " << std::endl
                  << R"({"type":"weird","id":1})" << std::endl << "[1,2]" << std::endl;
    }
    writeLine({{"type", "log"}, {"level", "info"}, {"message", "fake bridge ready"}});
    event(QStringLiteral("hello"), QJsonObject{{"browser", browser()}});
    if (config.value(QStringLiteral("bad-utf8")) == QLatin1String("1"))
        std::cout << "\xff\xfe broken\r" << std::endl;

    std::string line;
    while (std::getline(std::cin, line)) {
        appendTo(QStringLiteral("requests.jsonl"), QByteArray::fromStdString(line));
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line));
        if (document.isObject())
            handle(document.object());
    }
    if (config.value(QStringLiteral("ignore-eof")) == QLatin1String("1")) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return 0;
}
