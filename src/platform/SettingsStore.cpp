#include "platform/SettingsStore.h"

#include "platform/Logging.h"
#include "platform/SavedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cmath>

namespace {

// On disk every entry names its type, so that types survive the round trip through JSON:
// {"key": {"type": "integer", "value": "9007199254740993"}, ...}. Integers are decimal strings
// because a JSON number is a double and would lose 64-bit values above 2^53.
const QString TypeKey = QStringLiteral("type");
const QString ValueKey = QStringLiteral("value");

QJsonObject encodeValue(const SettingsValue &value)
{
    QJsonObject entry;
    std::visit(
        [&entry](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int64_t>) {
                entry[TypeKey] = QStringLiteral("integer");
                entry[ValueKey] = QString::number(v);
            } else if constexpr (std::is_same_v<T, double>) {
                entry[TypeKey] = QStringLiteral("real");
                entry[ValueKey] = v;
            } else if constexpr (std::is_same_v<T, QString>) {
                entry[TypeKey] = QStringLiteral("string");
                entry[ValueKey] = v;
            } else if constexpr (std::is_same_v<T, bool>) {
                entry[TypeKey] = QStringLiteral("boolean");
                entry[ValueKey] = v;
            } else {
                entry[TypeKey] = QStringLiteral("data");
                entry[ValueKey] = QString::fromLatin1(v.toBase64());
            }
        },
        value);
    return entry;
}

std::optional<SettingsValue> decodeValue(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject entry = json.toObject();
    const QString type = entry.value(TypeKey).toString();
    const QJsonValue value = entry.value(ValueKey);
    if (type == QLatin1String("integer") && value.isString()) {
        bool ok = false;
        const qlonglong number = value.toString().toLongLong(&ok);
        if (ok)
            return SettingsValue(std::int64_t(number));
    } else if (type == QLatin1String("real") && value.isDouble()) {
        return SettingsValue(value.toDouble());
    } else if (type == QLatin1String("string") && value.isString()) {
        return SettingsValue(value.toString());
    } else if (type == QLatin1String("boolean") && value.isBool()) {
        return SettingsValue(value.toBool());
    } else if (type == QLatin1String("data") && value.isString()) {
        const auto decoded = QByteArray::fromBase64Encoding(
            value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            return SettingsValue(*decoded);
    }
    return std::nullopt;
}

} // namespace

SettingsStore::SettingsStore(QObject *parent)
    : SettingsStore(defaultFilePath(), parent)
{
}

SettingsStore::SettingsStore(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
{
    load();
}

QString SettingsStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Pebblemark/settings.json");
}

std::optional<SettingsValue> SettingsStore::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return it.value();
}

bool SettingsStore::set(const QString &key, const SettingsValue &value)
{
    if (const double *real = std::get_if<double>(&value); real && !std::isfinite(*real)) {
        qCCritical(
            lcPlatform, "Refused to store a non-finite number under %s", qUtf8Printable(key));
        return false;
    }
    const auto it = m_values.constFind(key);
    if (it != m_values.constEnd() && it.value() == value)
        return true;
    m_values.insert(key, value);
    const bool saved = write();
    emit valueChanged(key);
    return saved;
}

bool SettingsStore::remove(const QString &key)
{
    if (m_values.remove(key) == 0)
        return true;
    const bool saved = write();
    emit valueChanged(key);
    return saved;
}

void SettingsStore::load()
{
    const SavedFile::ReadResult file
        = SavedFile::read(QFile::encodeName(m_filePath).toStdString(), MaxFileSize);
    switch (file.status) {
    case SavedFile::ReadStatus::Missing:
        return;
    case SavedFile::ReadStatus::NotRegular:
        // Never read, never moved: the next save puts a regular file in its place.
        qCCritical(lcPlatform, "Settings file %s is %s; not read, starting with no settings",
            qUtf8Printable(m_filePath), file.error.c_str());
        return;
    case SavedFile::ReadStatus::TooLarge:
        moveAside(QStringLiteral("is %1").arg(QString::fromStdString(file.error)));
        return;
    case SavedFile::ReadStatus::Failed:
        moveAside(QStringLiteral("cannot be read (%1)").arg(QString::fromStdString(file.error)));
        return;
    case SavedFile::ReadStatus::Read:
        break;
    }

    QString problem;
    QJsonObject root;
    QJsonParseError parseError;
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray::fromStdString(file.text), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        problem = QStringLiteral("is not valid JSON (%1)").arg(parseError.errorString());
    else if (!document.isObject())
        problem = QStringLiteral("does not hold a JSON object");
    else
        root = document.object();

    // Salvage every well-formed entry: one damaged value must not cost the user the others.
    qsizetype damaged = 0;
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        if (const auto decoded = decodeValue(it.value()))
            m_values.insert(it.key(), *decoded);
        else
            ++damaged;
    }
    if (problem.isEmpty() && damaged == 0)
        return;
    if (problem.isEmpty())
        problem = QStringLiteral("has %1 damaged entries").arg(damaged);
    moveAside(problem);
}

void SettingsStore::moveAside(const QString &problem)
{
    const QString aside = [this] {
        for (int n = 1; n <= 1000; ++n) {
            const QString candidate = m_filePath + QStringLiteral(".damaged")
                + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
            if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
                return candidate;
        }
        return QString();
    }();
    if (aside.isEmpty() || !QFile::rename(m_filePath, aside)) {
        m_writesBlocked = true;
        qCCritical(lcPlatform,
            "Settings file %s %s and could not be moved aside; changes will not be saved "
            "this run",
            qUtf8Printable(m_filePath), qUtf8Printable(problem));
        return;
    }
    qCCritical(lcPlatform, "Settings file %s %s; moved it to %s and kept %lld readable entries",
        qUtf8Printable(m_filePath), qUtf8Printable(problem), qUtf8Printable(aside),
        static_cast<long long>(m_values.size()));
    // The file is gone now: what was salvaged must be on disk before the next launch.
    if (!m_values.isEmpty())
        write();
}

bool SettingsStore::write()
{
    if (m_writesBlocked)
        return false;
    QJsonObject root;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        root.insert(it.key(), encodeValue(it.value()));

    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        qCCritical(lcPlatform, "Cannot create the settings folder %s",
            qUtf8Printable(info.absolutePath()));
        return false;
    }
    const QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Indented);
    const std::error_code error = SavedFile::replace(QFile::encodeName(m_filePath).toStdString(),
        std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    if (error) {
        qCCritical(lcPlatform, "Cannot write settings file %s: %s; the previous file is kept",
            qUtf8Printable(m_filePath), error.message().c_str());
        return false;
    }
    return true;
}
