#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QUuid>

#include <optional>
#include <string>
#include <vector>

// The JSON form of the saved access lists (granted folders, excluded paths): a compact array of
// objects keyed by field name, ids as upper-case 36-character UUIDs, bytes as standard Base64,
// every "/" in a string written as "\/". Reading is strict per field and lenient about extra keys,
// key order and white space. Paths are bytes; in JSON they are text, so a name that is not UTF-8
// does not survive the round trip unchanged.
namespace AccessJson {

QJsonValue uuid(const QUuid &id);
QJsonValue bytes(const QByteArray &data);
QJsonValue path(const std::string &path);

std::optional<QUuid> toUuid(const QJsonValue &value);
std::optional<QByteArray> toBytes(const QJsonValue &value);
std::optional<std::string> toPath(const QJsonValue &value);
std::optional<bool> toBool(const QJsonValue &value);

QByteArray encodeArray(const QJsonArray &array);

// The elements of a saved array. Absent when the bytes are not a JSON array at all.
std::optional<QJsonArray> decodeArray(const QByteArray &data);

// The id's 36-character upper-case form, as saved and as logged.
QString uuidText(const QUuid &id);

} // namespace AccessJson
